// SPDX-License-Identifier: MIT

#include "testing/scripted_keys.h"

#include <stdexcept>

namespace sgedit::testing {

void ScriptedKeys::Type(std::string_view text) {
  for (char c : text) keys_.push_back(Key(1, c));
}

Key ScriptedKeys::ReadKey() {
  // Checked first because front() on an empty deque is undefined. Keys leave in the order Add and
  // Type queued them.
  if (keys_.empty()) throw std::runtime_error("the scripted keyboard ran out of keys");
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace sgedit::testing
