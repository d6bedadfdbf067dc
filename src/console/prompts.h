// The three prompts every message and question goes through. Each clears
// EscapeFlag.
#pragma once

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

}  // namespace sgedit
