// SPDX-License-Identifier: MIT
// UTF-8 decoding, for names that come from the system as bytes: most file
// names today are UTF-8, but nothing makes them so.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace sgedit {

struct Utf8Sequence {
  // The character of the well-formed sequence the bytes start with; nothing
  // when they start none: a byte that cannot begin a sequence, a sequence cut
  // short, an overlong form, a surrogate or a code point past U+10FFFF.
  std::optional<char32_t> code_point;
  // The bytes the sequence takes; 1 when there is none (the first byte alone
  // stands for itself).
  size_t length = 1;
};

// Decodes the sequence at the start of bytes, which must not be empty.
Utf8Sequence DecodeUtf8(std::string_view bytes);

// For text written in pieces: how much of text can go now without cutting a
// character in two. All of it, less a sequence that begins in its last three
// bytes and is not finished by its end; those bytes wait for the next piece.
// Bytes that begin no sequence go as they are.
size_t CompleteUtf8Length(std::string_view text);

}  // namespace sgedit
