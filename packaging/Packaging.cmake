# `make package` (cpack -G "DEB;TGZ" in the build tree): a Debian package and
# a tarball of what `cmake --install` puts in place, the editor stripped.
include(GNUInstallDirs)

set(SGEDIT_PACKAGE_MAINTAINER "sgedit maintainers <maintainers@users.noreply.c-seed-349abd60.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# The copyright file in Debian's machine-readable format, made from LICENSE
# (MIT, which Debian calls Expat): its holder, and the licence text below it
# with each line indented by a space and an empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line before its text")
endif()
set(SGEDIT_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " SGEDIT_LICENSE_TEXT " ${license_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog a native Debian package carries.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog @ONLY)
add_custom_command(
  OUTPUT changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(sgedit_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME sgedit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the saved games of a fantasy strategy game")
# Debian shows the long description as it is: lines of at most 79 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "sgedit is a full-screen terminal editor for the saved games of a fantasy"
  "strategy game of cities, characters and battles. It shows the old 80x25"
  "framed text screens and lets the player reveal the map and change the"
  "cities of the eight faiths, the player's ale, fame, gold and crystals, a"
  "character's faith, class, experience and hit points, and the artifacts a"
  "character holds."
  ""
  "Every change is written in place, byte by byte, only after the user has"
  "confirmed it, and a saved game never changes its length.")
set(CPACK_PACKAGE_CONTACT "${SGEDIT_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SGEDIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
