// SPDX-License-Identifier: MIT
// The system's own converter from code page 437, to hold the program's table
// to: glibc's iconv on POSIX, MultiByteToWideChar on Windows.
#pragma once

#include <array>

namespace sgedit::testing {

// What the system makes of bytes 128-255; reports a test failure for a byte
// it cannot convert.
std::array<char32_t, 128> UpperHalfFromSystem();

}  // namespace sgedit::testing
