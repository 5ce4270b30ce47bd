# cmake --install: the program, the command-line renderer, the default
# working-folder files, a desktop entry whose launcher prepares and enters
# the per-user working folder, the MIME types of the program's three file
# formats with an icon each, the program's icon, an AppStream description,
# the man pages and the README (the program's home page).
include(GNUInstallDirs)

# One reverse-DNS name for the desktop entry, the AppStream component and the
# MIME package, so that software centres tie them together.
set(DRUMTIDE_APP_ID io.github.drumtide.Drumtide)
set(DRUMTIDE_DOCUMENT_KINDS song pattern kit)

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

set(DRUMTIDE_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(DRUMTIDE_ART_DIR ${CMAKE_BINARY_DIR}/assets/art)
install(FILES ${DRUMTIDE_ART_DIR}/drumtide-icon.png
  DESTINATION ${DRUMTIDE_ICON_DIR}/128x128/apps RENAME drumtide.png)
install(FILES ${DRUMTIDE_ART_DIR}/drumtide-icon-48.png
  DESTINATION ${DRUMTIDE_ICON_DIR}/48x48/apps RENAME drumtide.png)
foreach(kind IN LISTS DRUMTIDE_DOCUMENT_KINDS)
  set(icon application-x-drumtide-${kind})
  install(FILES ${DRUMTIDE_ART_DIR}/${icon}.png DESTINATION ${DRUMTIDE_ICON_DIR}/128x128/mimetypes)
  install(FILES ${DRUMTIDE_ART_DIR}/${icon}-48.png
    DESTINATION ${DRUMTIDE_ICON_DIR}/48x48/mimetypes RENAME ${icon}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/mime-types.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${DRUMTIDE_APP_ID}.xml)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${DRUMTIDE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  PATTERN man EXCLUDE)

# The man pages are installed compressed, as Debian has them; gzip -n keeps
# the bytes the same from build to build.
set(DRUMTIDE_MAN_PAGES drumtide.1 drumtide-launch.1 drumtide-render.1)
set(DRUMTIDE_MAN_FILES)
foreach(page IN LISTS DRUMTIDE_MAN_PAGES)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND DRUMTIDE_MAN_FILES ${compressed})
endforeach()
add_custom_target(drumtide-man ALL DEPENDS ${DRUMTIDE_MAN_FILES})
install(FILES ${DRUMTIDE_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(ASSETS_DIR ${CMAKE_INSTALL_FULL_DATADIR}/drumtide/assets)
set(PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/drumtide)
configure_file(${CMAKE_SOURCE_DIR}/desktop/drumtide-launch.in ${CMAKE_BINARY_DIR}/drumtide-launch @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/drumtide-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
set(LAUNCHER ${CMAKE_INSTALL_FULL_BINDIR}/drumtide-launch)
configure_file(${CMAKE_SOURCE_DIR}/desktop/${DRUMTIDE_APP_ID}.desktop.in
  ${CMAKE_BINARY_DIR}/${DRUMTIDE_APP_ID}.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${DRUMTIDE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The packaging tests: the launcher's test runs a copy that starts a
# stand-in program, which reports the folder it was started in and its
# arguments; the icon test runs the artwork generator; the man page test
# reads the renderer's --help.
if(TARGET test_packaging)
  set(PROGRAM ${CMAKE_SOURCE_DIR}/tests/packaging/report-start.sh)
  set(ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
  configure_file(${CMAKE_SOURCE_DIR}/desktop/drumtide-launch.in
    ${CMAKE_BINARY_DIR}/tests/packaging/drumtide-launch @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  add_dependencies(test_packaging drumtide-assets drumtide-make-artwork drumtide-render)
  target_link_libraries(test_packaging PRIVATE Qt6::Gui)
  target_compile_definitions(test_packaging PRIVATE
    DRUMTIDE_TEST_LAUNCHER="${CMAKE_BINARY_DIR}/tests/packaging/drumtide-launch"
    DRUMTIDE_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets"
    DRUMTIDE_MAKE_ARTWORK="$<TARGET_FILE:drumtide-make-artwork>"
    DRUMTIDE_RENDER_PROGRAM="$<TARGET_FILE:drumtide-render>"
    DRUMTIDE_APP_ID="${DRUMTIDE_APP_ID}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
