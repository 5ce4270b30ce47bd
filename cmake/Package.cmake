# make package: a Debian package (CPack's DEB generator) of everything
# `cmake --install` puts in place.  The package is built from a folder
# configured for the /usr prefix (the Makefile's package target does that),
# since the launcher, the desktop entry and the program's home page hold
# the paths they are installed at.
#
# The run-time dependencies are computed: dpkg-shlibdeps reads the programs'
# shared libraries.  What no shared library shows is declared by hand: the
# GStreamer plugins Qt Multimedia needs to play the intro video, and
# xdg-open, through which Qt opens the home page.  The package has no
# maintainer scripts: installing and removing it never touches a user's
# working folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME drumtide)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum-pattern sequencer")

set(DRUMTIDE_PACKAGE_MAINTAINER "Drumtide maintainers <maintainers@drumtide.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DRUMTIDE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good, gstreamer1.0-libav, xdg-utils")
# CPack puts the summary above this text as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Drumtide builds drum patterns in a six-channel grid of up to 64 steps,
plays them at a tempo set with a knob, keeps them in a pattern library and
arranges them in a play list that plays as a song. It saves songs, renders
a song to one WAV file, builds drum kits from WAV files and tunes 32 user
sample slots.
.
drumtide-render renders songs and patterns from the command line, with no
display and no sound card.]=])

include(CPack)
