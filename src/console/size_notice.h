// SPDX-License-Identifier: MIT
// The notice a console shows instead of the screen while it is smaller than
// 80x25: what is needed, what it is, and what to press, wrapped at blanks to
// its width and centred.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sgedit {

// Splits text into lines of at most width characters at blanks (a longer word
// is cut). None when width is not positive.
std::vector<std::string> WrapWords(std::string_view text, int width);

struct NoticeLine {
  int row = 0;     // from 0, the console's top row
  int column = 0;  // from 0
  std::string text;
};

// The notice on a console of columns x rows, which calls itself surface
// ("terminal", "console"): the lines that fit, centred both ways.
std::vector<NoticeLine> SizeNotice(std::string_view surface, int columns, int rows);

}  // namespace sgedit
