# What the Windows build (cmake/mingw-w64-x86_64.cmake) does differently:
# the Win32 headers' settings, and GoogleTest built from its sources.

# Windows 8 is the oldest with every call the platform layer makes.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0602)

if(BUILD_TESTING)
  # Debian's libgtest-dev holds Linux libraries only; its googletest package
  # has the sources, built here with the cross compiler.
  set(SGEDIT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SGEDIT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
