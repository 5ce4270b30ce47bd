# cmake --install: the program, the command-line renderer, the default
# working-folder files, an icon, a desktop entry whose launcher prepares
# and enters the per-user working folder, and the README (the program's
# home page).
include(GNUInstallDirs)

set(DRUMTIDE_ASSETS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/drumtide/assets)
install(TARGETS drumtide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET drumtide-render)
  install(TARGETS drumtide-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES
  ${CMAKE_BINARY_DIR}/assets/power.dxg
  ${CMAKE_BINARY_DIR}/assets/Blank.wav
  ${CMAKE_BINARY_DIR}/assets/Panning.dat
  DESTINATION ${DRUMTIDE_ASSETS_INSTALL_DIR})
install(FILES ${CMAKE_BINARY_DIR}/assets/art/drumtide-icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME drumtide.png)
install(FILES ${CMAKE_BINARY_DIR}/assets/art/drumtide-icon-48.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME drumtide.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(ASSETS_DIR ${CMAKE_INSTALL_FULL_DATADIR}/drumtide/assets)
set(PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/drumtide)
configure_file(${CMAKE_SOURCE_DIR}/desktop/drumtide-launch.in ${CMAKE_BINARY_DIR}/drumtide-launch @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/drumtide-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
set(LAUNCHER ${CMAKE_INSTALL_FULL_BINDIR}/drumtide-launch)
configure_file(${CMAKE_SOURCE_DIR}/desktop/drumtide.desktop.in ${CMAKE_BINARY_DIR}/drumtide.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/drumtide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
