/*
 * Checks the text output of two shell helpers against exact expected strings. EscapeBytes is run
 * over a table of byte strings, and a JsonWriter fills a string stream whose whole text, line
 * breaks and indentation included, must match.
 */
#include "shell/escaped_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shell/json_writer.h"

namespace sgedit {
namespace {

// Doubling the backslash keeps a literal \x41 apart from an escaped byte. C2 9B is valid UTF-8 but
// encodes a control character, so both its bytes are escaped.
TEST(EscapedTextTest, ControlCharactersAndBytesOutsideUtf8BecomeHexAndBackslashesDouble) {
  const struct {
    std::string bytes;
    std::string escaped;
  } cases[] = {
      {"GAME1.SAV", "GAME1.SAV"},
      {"\xC3\x9C"
       "ber \xE2\x82\xAC",
       "\xC3\x9C"
       "ber \xE2\x82\xAC"},
      {"\x1b[2J\a\r\n", "\\x1B[2J\\x07\\x0D\\x0A"},
      {"DEL\x7F", "DEL\\x7F"},
      {"C1 \xC2\x9B", "C1 \\xC2\\x9B"},
      {"8-bit \x9B and Latin-1 \xE9", "8-bit \\x9B and Latin-1 \\xE9"},
      {"a\\x41", "a\\\\x41"},
      {std::string("zero\0", 5), "zero\\x00"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeBytes(c.bytes), c.escaped) << c.bytes;
}

TEST(JsonWriterTest, WritesNestedValuesWithEscapedStrings) {
  std::ostringstream out;
  {
    JsonWriter json(out);
    json.BeginObject();
    json.Key("text");
    json.String("say \"hi\"\\\n\t\x01");
    json.Key("list");
    json.BeginArray();
    json.Number(-5);
    json.Bool(true);
    json.Null();
    json.BeginObject();
    json.EndObject();
    json.EndArray();
    json.Key("empty");
    json.BeginArray();
    json.EndArray();
    json.EndObject();
  }
  EXPECT_EQ(out.str(), R"({
  "text": "say \"hi\"\\\n\t\u0001",
  "list": [
    -5,
    true,
    null,
    {}
  ],
  "empty": []
}
)");
}

}  // namespace
}  // namespace sgedit
