// SPDX-License-Identifier: MIT

#include "testing/scripted_keys.h"

#include <stdexcept>

namespace sgedit::testing {

ScriptedKeys::ScriptedKeys(std::initializer_list<Key> keys) { Add(keys, Moment::kWhenAwaited); }

void ScriptedKeys::Add(const Key& key) { script_.push_back({key, Moment::kWhenAwaited}); }

void ScriptedKeys::Type(std::string_view text) {
  for (char c : text) Add(Key(1, c));
}

void ScriptedKeys::TypeAhead(std::initializer_list<Key> keys) { Add(keys, Moment::kWithPrevious); }

void ScriptedKeys::TypeDuringWork(std::initializer_list<Key> keys) {
  bool first = true;
  for (const Key& key : keys) {
    script_.push_back({key, first ? Moment::kDuringWork : Moment::kWithPrevious});
    first = false;
  }
}

void ScriptedKeys::Add(std::initializer_list<Key> keys, Moment moment) {
  for (const Key& key : keys) script_.push_back({key, moment});
}

void ScriptedKeys::TypeNext() {
  do {
    typed_.push_back(script_.front().key);
    script_.pop_front();
  } while (!script_.empty() && script_.front().moment == Moment::kWithPrevious);
}

Key ScriptedKeys::ReadKey() {
  // Keys meant for a moment that never came are typed when the program
  // waits for them.
  if (typed_.empty() && !script_.empty()) TypeNext();
  if (typed_.empty()) throw std::runtime_error("the scripted keyboard ran out of keys");
  Key key = typed_.front();
  typed_.pop_front();
  return key;
}

void ScriptedKeys::DiscardTypedKeys() {
  discarded_ += typed_.size();
  typed_.clear();
}

void ScriptedKeys::WorkReported() {
  if (!script_.empty() && script_.front().moment == Moment::kDuringWork) TypeNext();
}

}  // namespace sgedit::testing
