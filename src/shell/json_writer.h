// SPDX-License-Identifier: MIT
// Writes one JSON document, indented, one member or element a line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sgedit {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  // Ends the document with a line break.
  ~JsonWriter() { out_ << '\n'; }

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The name of the next member of the open object.
  void Key(std::string_view name);

  // The text must be UTF-8; quotes, backslashes and control characters are
  // escaped.
  void String(std::string_view text);
  void Number(int64_t number);
  void Bool(bool value);
  void Null();

 private:
  void StartValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();
  void WriteQuoted(std::string_view text);

  std::ostream& out_;
  // For each open object or array: whether it has a member yet.
  std::vector<bool> filled_;
  bool after_key_ = false;
};

}  // namespace sgedit
