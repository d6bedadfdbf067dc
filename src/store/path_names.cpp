// SPDX-License-Identifier: MIT

#include "store/path_names.h"

#include <array>
#include <cstdio>

#include "platform/file_system.h"

namespace sgedit {
namespace {

size_t LastSeparator(std::string_view path) {
  const char separators[] = {'/', platform::kPathSeparator};
  return path.find_last_of(std::string_view(separators, sizeof separators));
}

}  // namespace

std::string DirectoryOf(std::string_view path) {
  const size_t at = LastSeparator(path);
  if (at == std::string_view::npos) return ".";
  return std::string(path.substr(0, at == 0 ? 1 : at));
}

std::string FileNameOf(std::string_view path) {
  const size_t at = LastSeparator(path);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string HexDigits(uint64_t value, int digits) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%0*llx", digits, static_cast<unsigned long long>(value));
  return text.data();
}

}  // namespace sgedit
