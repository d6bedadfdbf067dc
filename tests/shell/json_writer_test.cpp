// SPDX-License-Identifier: MIT

#include "shell/json_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace sgedit {
namespace {

TEST(JsonWriterTest, WritesNestedValuesWithEscapedStrings) {
  std::ostringstream out;
  {
    // The inner scope destroys the writer before out is read, so the comparison sees the finished
    // text, with its last newline.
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
