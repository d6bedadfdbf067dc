// SPDX-License-Identifier: MIT
// The parts of the names the state directory's code makes: the directory
// that holds a path's last name, that name (either '/' or the platform's own
// separator ends a directory), and a number in hexadecimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sgedit {

// "/" for a name at the root, "." when the path names no directory.
std::string DirectoryOf(std::string_view path);
// The last name of the path, its directory left off.
std::string FileNameOf(std::string_view path);
// value in lower-case hexadecimal, with leading zeros to at least digits.
std::string HexDigits(uint64_t value, int digits);

}  // namespace sgedit
