// SPDX-License-Identifier: MIT
// Bytes from outside the program (file names, saved-game texts, the
// environment, the command line) made safe to print on a terminal or in a
// JSON string.
#pragma once

#include <string>
#include <string_view>

namespace sgedit {

// Every well-formed UTF-8 character is kept, except the control characters
// (below 32, 127, and 128 to 159), whose bytes are written as \xNN, as is
// every byte that is not part of a well-formed character; a backslash before
// an x or another backslash is written as \\, so the bytes can always be told
// back from the text.
std::string EscapeControlBytes(std::string_view bytes);

}  // namespace sgedit
