// SPDX-License-Identifier: MIT
// The prompts every message and question goes through.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

namespace sgedit {

// One key; a lower-case letter comes back as its upper-case form.
Key WaitKey(Console& console);
// Reads keys until one equals key1 or key2 (pass upper-case letters; a typed
// lower-case letter counts). Every other key, Esc included, is ignored.
Key WaitForEitherKey(Console& console, std::string_view key1, std::string_view key2);
// "Press any key to continue" at (row, col), then one key, discarded.
void PressAnyKey(Console& console, int row, int col);

// Clears the message rows, writes the lines from column 1 one below the other
// from first_row on, and waits with PressAnyKey on the row below the last.
void ShowMessage(Console& console, std::initializer_list<std::string_view> lines,
                 int first_row = kFirstMessageRow);
void ShowMessage(Console& console, std::span<const std::string> lines,
                 int first_row = kFirstMessageRow);
// Waits for Y or N to the question the screen shows, taking only a key typed
// after it was shown: keys typed ahead of a question must never answer it.
// True for Y.
bool AnswerYesNo(Console& console);
// Clears the message rows, asks the question on the first of them and
// answers it with AnswerYesNo.
bool AskYesNo(Console& console, std::string_view question);

}  // namespace sgedit
