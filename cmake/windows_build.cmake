# The Windows build (cmake/mingw-w64-x86_64.cmake): the parts of the editor
# that are free of any platform, the Win32 platform layer, and their tests,
# which ctest runs under Wine.

# GoogleTest from its sources (Debian's googletest package), built with the
# cross compiler; Debian's libgtest-dev holds Linux libraries only.
set(SGEDIT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${SGEDIT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_compile_options(-Wall -Wextra -Werror)

# What is platform-free so far: the console model without its terminal, and
# the name tables.
add_library(sgedit_core STATIC
  src/console/console.cpp
  src/console/cp437.cpp
  src/console/field_editor.cpp
  src/console/keyboard.cpp
  src/console/prompts.cpp
  src/console/screen.cpp
  src/vocabulary/name_tables.cpp
)
target_include_directories(sgedit_core PUBLIC ${PROJECT_SOURCE_DIR}/src)

add_subdirectory(src/platform/windows)

# Shows the Windows console backend at work: every glyph and colour, and the
# key strings it reads. Run it in a console (or under Wine in a terminal).
add_executable(sgedit-console-check tests/platform/windows/console_check.cpp)
target_link_libraries(sgedit-console-check PRIVATE sgedit_platform)
set_target_properties(sgedit-console-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(GoogleTest)
enable_testing()
add_executable(sgedit_unit_tests
  tests/console/cp437_test.cpp
  tests/vocabulary/name_tables_test.cpp
)
target_link_libraries(sgedit_unit_tests PRIVATE sgedit_core GTest::gtest_main)
gtest_discover_tests(sgedit_unit_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit TIMEOUT 60)
add_subdirectory(tests/platform)
