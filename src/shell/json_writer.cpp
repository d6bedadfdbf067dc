// SPDX-License-Identifier: MIT

#include "shell/json_writer.h"

#include <cstdio>

namespace sgedit {

// Keys and values pass through StartValue, which puts in the comma and the line break, except that
// a value after a key stays on the key's line. One flag in filled_ for each open bracket gives the
// depth, indented by two spaces a level. Close drops its flag before breaking the line, so the
// bracket lines up with its opener; an empty pair stays on one line. Each Close needs a matching
// Open.
void JsonWriter::NewLine() { out_ << '\n' << std::string(2 * filled_.size(), ' '); }

void JsonWriter::StartValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  if (filled_.back()) out_ << ',';
  filled_.back() = true;
  NewLine();
}

void JsonWriter::Key(std::string_view name) {
  StartValue();
  WriteQuoted(name);
  out_ << ": ";
  after_key_ = true;
}

void JsonWriter::Open(char bracket) {
  StartValue();
  out_ << bracket;
  filled_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool filled = filled_.back();
  filled_.pop_back();
  if (filled) NewLine();
  out_ << bracket;
}

void JsonWriter::String(std::string_view text) {
  StartValue();
  WriteQuoted(text);
}

void JsonWriter::WriteQuoted(std::string_view text) {
  out_ << '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out_ << "\\\"";
        break;
      case '\\':
        out_ << "\\\\";
        break;
      case '\n':
        out_ << "\\n";
        break;
      case '\t':
        out_ << "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[7];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(c));
          out_ << escaped;
        } else {
          out_ << c;
        }
    }
  }
  out_ << '"';
}

void JsonWriter::Number(int64_t number) {
  StartValue();
  out_ << number;
}

void JsonWriter::Bool(bool value) {
  StartValue();
  out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
  StartValue();
  out_ << "null";
}

}  // namespace sgedit
