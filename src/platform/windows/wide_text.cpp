// SPDX-License-Identifier: MIT

#include "platform/windows/wide_text.h"

#include <climits>
#include <utility>

namespace sgedit::platform::windows {

namespace {

// MultiByteToWideChar over the whole of text with flags; nothing when it
// fails.
std::optional<std::wstring> Widen(std::string_view text, DWORD flags) {
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::optional<std::wstring> ToWide(std::string_view text) {
  return Widen(text, MB_ERR_INVALID_CHARS);
}

std::wstring ToWideReplacing(std::string_view text) {
  if (auto wide = Widen(text, 0)) return *std::move(wide);
  // Only text too long to convert at once; not a byte of it vanishes unseen.
  return std::wstring(text.size(), L'\uFFFD');
}

std::string ToUtf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return std::string();
  const int length = static_cast<int>(text.size());
  // With no flags set, an unpaired surrogate becomes U+FFFD instead of failing the call.
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::string SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  // Windows allocates the buffer, which LocalFree must release after the copy; on failure it stays
  // null, which LocalFree accepts.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  // System messages usually end in a full stop and a line break; without them the text fits inside
  // a longer message.
  while (!text.empty() && (text.back() == L'.' || text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) return "Windows error " + std::to_string(error);
  return ToUtf8(text);
}

}  // namespace sgedit::platform::windows
