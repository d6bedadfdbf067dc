// SPDX-License-Identifier: MIT

#include "console/cp437_reference.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace sgedit::testing {

// Converts the IBM437 bytes 128 to 255 one at a time with the system's iconv into a table indexed
// by byte minus 128, where a byte that fails is reported as a test failure and leaves its entry 0.
std::array<char32_t, 128> UpperHalfFromSystem() {
  std::array<char32_t, 128> glyphs{};
  const iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no converter from IBM437";
    return glyphs;
  }
  for (int byte = 128; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = sizeof(out);
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) ||
        out_left != 0) {
      ADD_FAILURE() << "iconv cannot convert byte " << byte;
      continue;
    }
    // UTF-32LE puts the low byte first: C7 00 00 00 gives U+00C7.
    glyphs[byte - 128] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }
  iconv_close(converter);
  return glyphs;
}

}  // namespace sgedit::testing
