// SPDX-License-Identifier: MIT

#include "console/size_notice.h"

#include <algorithm>
#include <utility>

#include "console/screen.h"

namespace sgedit {

// Composes the size notice as one sentence, wraps it to the console's width and works out where
// each line starts. WrapWords fills lines greedily: a word that does not fit first closes the
// current line, then is tried again on an empty one, and is cut only there. Empty words are
// skipped, so a run of blanks counts as one.
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const size_t limit = static_cast<size_t>(width);
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      const size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (needed <= limit) {
        if (!line.empty()) line.push_back(' ');
        line.append(word);
        word = {};
      } else if (line.empty()) {
        // At width 4, "abcdefghij" gives "abcd" and "efgh", while "ij" stays open for the next
        // word.
        lines.emplace_back(word.substr(0, limit));
        word.remove_prefix(limit);
      } else {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<NoticeLine> SizeNotice(std::string_view surface, int columns, int rows) {
  const std::string text = "sgedit needs a " + std::string(surface) + " of at least " +
                           std::to_string(Screen::kColumns) + "x" + std::to_string(Screen::kRows) +
                           "; this one is " + std::to_string(columns) + "x" + std::to_string(rows) +
                           ". Please enlarge it. Press Ctrl-C to quit.";
  std::vector<std::string> lines = WrapWords(text, columns);
  // Lines are dropped from the end, so the quit hint goes first.
  if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<size_t>(std::max(rows, 0)));
  // An odd spare row ends up below: 3 lines in 10 rows start at row 3.
  const int top = (rows - static_cast<int>(lines.size())) / 2;
  std::vector<NoticeLine> notice;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int left = (columns - static_cast<int>(lines[i].size())) / 2;
    notice.push_back({top + static_cast<int>(i), left, std::move(lines[i])});
  }
  return notice;
}

}  // namespace sgedit
