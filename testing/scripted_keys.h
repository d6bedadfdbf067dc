// SPDX-License-Identifier: MIT
// A keyboard for tests, the benchmarks and the whole-program harness.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "console/keyboard.h"

namespace sgedit::testing {

// A keyboard for tests: hands out a fixed sequence of keys and throws when a
// screen asks for more, so a test that is wrong about the keys fails instead of
// hanging.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<Key> keys) : keys_(keys) {}

  void Add(const Key& key) { keys_.push_back(key); }
  // Each character of the text as a plain key.
  void Type(std::string_view text);
  size_t Remaining() const { return keys_.size(); }

  Key ReadKey() override;

 private:
  std::deque<Key> keys_;
};

}  // namespace sgedit::testing
