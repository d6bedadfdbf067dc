// SPDX-License-Identifier: MIT

#include "console/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace sgedit {
namespace {

// A lead byte of a multi-byte sequence: its fixed high bits, the length it
// announces, and the smallest code point that needs that length (anything
// smaller is an overlong form).
struct LeadForm {
  uint8_t mask;
  uint8_t bits;
  size_t length;
  char32_t smallest;
};
constexpr std::array<LeadForm, 3> kLeadForms = {{
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence DecodeUtf8(std::string_view bytes) {
  const uint8_t lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  for (const LeadForm& form : kLeadForms) {
    if ((lead & form.mask) != form.bits) continue;
    if (bytes.size() < form.length) return {};
    char32_t code_point = lead & static_cast<uint8_t>(~form.mask);
    for (size_t i = 1; i < form.length; ++i) {
      const uint8_t b = static_cast<uint8_t>(bytes[i]);
      if (!IsContinuation(b)) return {};
      code_point = (code_point << 6) | (b & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < form.smallest || surrogate || code_point > 0x10FFFF) return {};
    return {code_point, form.length};
  }
  // A continuation byte, or 0xF8 and above, begins nothing.
  return {};
}

size_t CompleteUtf8Length(std::string_view text) {
  const size_t looked_at = std::min<size_t>(text.size(), 3);
  for (size_t back = 1; back <= looked_at; ++back) {
    const auto byte = static_cast<uint8_t>(text[text.size() - back]);
    if (IsContinuation(byte)) continue;
    for (const LeadForm& form : kLeadForms) {
      if ((byte & form.mask) == form.bits) {
        return form.length > back ? text.size() - back : text.size();
      }
    }
    return text.size();
  }
  return text.size();
}

}  // namespace sgedit
