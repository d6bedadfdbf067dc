// SPDX-License-Identifier: MIT
// The two parts of a path the state directory's code needs: the directory
// that holds its last name, and that name. Either '/' or the platform's own
// separator ends a directory.
#pragma once

#include <string>
#include <string_view>

namespace sgedit {

// "/" for a name at the root, "." when the path names no directory.
std::string DirectoryOf(std::string_view path);
// The last name of the path, its directory left off.
std::string FileNameOf(std::string_view path);

}  // namespace sgedit
