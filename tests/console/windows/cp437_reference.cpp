// SPDX-License-Identifier: MIT

#include "console/cp437_reference.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace sgedit::testing {

std::array<char32_t, 128> UpperHalfFromSystem() {
  std::array<char32_t, 128> glyphs{};
  for (int byte = 128; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    // Every glyph of the upper half lies in the Basic Multilingual Plane:
    // one UTF-16 unit each.
    if (MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &in, 1, out, 2) != 1) {
      ADD_FAILURE() << "Windows cannot convert byte " << byte << " from code page 437";
      continue;
    }
    glyphs[byte - 128] = static_cast<char32_t>(out[0]);
  }
  return glyphs;
}

}  // namespace sgedit::testing
