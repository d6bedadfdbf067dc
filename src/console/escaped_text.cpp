// SPDX-License-Identifier: MIT

#include "console/escaped_text.h"

#include <cstdint>
#include <cstdio>

#include "console/utf8.h"

namespace sgedit {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void AppendHex(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(c));
    out += hex;
  }
}

}  // namespace

std::string EscapeControlBytes(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(bytes);
    const std::string_view taken = bytes.substr(0, sequence.length);
    if (!sequence.code_point || IsControl(*sequence.code_point)) {
      AppendHex(out, taken);
    } else if (*sequence.code_point == U'\\' && bytes.size() > 1 &&
               (bytes[1] == 'x' || bytes[1] == '\\')) {
      // Only where it could be taken for the start of an escape: a Windows
      // path keeps its single backslashes.
      out += "\\\\";
    } else {
      out += taken;
    }
    bytes.remove_prefix(sequence.length);
  }
  return out;
}

}  // namespace sgedit
