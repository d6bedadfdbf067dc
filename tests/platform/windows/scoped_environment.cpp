// SPDX-License-Identifier: MIT
// The Win32 environment block, which is what the platform layer reads.
#include "scoped_environment.h"

#include <windows.h>

#include <stdexcept>
#include <utility>

#include "platform/windows/wide_text.h"

namespace sgedit::testing {
namespace {

std::wstring Wide(const std::string& text) {
  const std::optional<std::wstring> wide = platform::windows::ToWide(text);
  // Throws, so that a test with a malformed name or value stops instead of running with another
  // environment than it asked for.
  if (!wide.has_value()) throw std::invalid_argument("not UTF-8: " + text);
  return *wide;
}

void Set(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring wide_name = Wide(name);
  if (value.has_value()) {
    SetEnvironmentVariableW(wide_name.c_str(), Wide(*value).c_str());
  } else {
    // A null value removes the variable.
    SetEnvironmentVariableW(wide_name.c_str(), nullptr);
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  const std::wstring wide_name = Wide(name_);
  // Without a buffer the call returns the size needed, terminating zero included, or 0 when there
  // is no such variable. An empty variable gives 1 and so is told apart from a missing one.
  const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed > 0) {
    std::wstring previous(needed, L'\0');
    // With a large enough buffer the call returns the length without the zero: for "abc", needed
    // is 4 and the text is cut to 3.
    previous.resize(GetEnvironmentVariableW(wide_name.c_str(), previous.data(), needed));
    previous_ = platform::windows::ToUtf8(previous);
  }
  Set(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { Set(name_, previous_); }

}  // namespace sgedit::testing
