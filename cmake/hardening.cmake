# SGEDIT_HARDENING: the editor compiled and linked as Debian builds its
# packages, with the hardening flags dpkg-buildflags gives (stack protector,
# _FORTIFY_SOURCE, format checks, relro and -z now) and as a position
# independent executable. dpkg-buildflags' own -g and -O2 are left out, so
# that the build type keeps its optimisation (which _FORTIFY_SOURCE needs)
# and its debug information. sgedit_harden(TARGET) applies them to one of
# the editor's own targets; without the option it does nothing.
if(SGEDIT_HARDENING)
  if(WIN32)
    message(FATAL_ERROR "SGEDIT_HARDENING takes Debian's flags for Linux, not for Windows")
  endif()
  find_program(SGEDIT_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source tree, whose path -ffile-prefix-map then cuts from the
    # file names the binary holds.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${SGEDIT_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(SGEDIT_HARDENING_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  include(CheckPIESupported)
  check_pie_supported()
endif()

function(sgedit_harden target)
  if(NOT SGEDIT_HARDENING)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${SGEDIT_HARDENING_CPPFLAGS} ${SGEDIT_HARDENING_CXXFLAGS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE ${SGEDIT_HARDENING_LDFLAGS})
  endif()
endfunction()
