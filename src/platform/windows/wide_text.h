// SPDX-License-Identifier: MIT
// The program's UTF-8 text against the UTF-16 the Win32 API takes, and the
// system's readable text for an error code.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace sgedit::platform::windows {

// Nothing when text is not valid UTF-8.
std::optional<std::wstring> ToWide(std::string_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring ToWideReplacing(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::wstring_view text);

// FormatMessage's text for the error, without its closing period and line
// break ("The system cannot find the file specified").
std::string SystemMessage(DWORD error);

}  // namespace sgedit::platform::windows
