// SPDX-License-Identifier: MIT
// A keyboard for tests, the benchmarks and the whole-program harness.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string_view>

#include "console/keyboard.h"

namespace sgedit::testing {

// A keyboard for tests: hands out a fixed sequence of keys and throws when a
// screen asks for more, so a test that is wrong about the keys fails instead of
// hanging.
//
// It also models when each key is typed. A key added with Add or Type is
// typed once the program waits for a key with nothing typed ahead: by a user
// who saw the screen. TypeAhead's keys are typed at once after the key before
// them, before the screens they reach are shown; TypeDuringWork's while long
// work runs, at its next progress report. Keys typed and not yet read are
// what DiscardTypedKeys forgets.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<Key> keys);

  void Add(const Key& key);
  // Each character of the text as a plain key.
  void Type(std::string_view text);
  void TypeAhead(std::initializer_list<Key> keys);
  void TypeDuringWork(std::initializer_list<Key> keys);
  // The keys of the script not yet read, typed or not.
  size_t Remaining() const { return typed_.size() + script_.size(); }
  size_t Discarded() const { return discarded_; }

  Key ReadKey() override;
  void DiscardTypedKeys() override;
  // Long work reports its progress: the keys meant for that moment are typed.
  void WorkReported();

 private:
  enum class Moment : unsigned char { kWhenAwaited, kWithPrevious, kDuringWork };
  struct ScriptedKey {
    Key key;
    Moment moment;
  };
  void Add(std::initializer_list<Key> keys, Moment moment);
  // Types the next key of the script and those typed along with it.
  void TypeNext();

  std::deque<ScriptedKey> script_;
  std::deque<Key> typed_;
  size_t discarded_ = 0;
};

}  // namespace sgedit::testing
