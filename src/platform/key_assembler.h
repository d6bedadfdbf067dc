// SPDX-License-Identifier: MIT
// The keys in characters that arrive in pieces. A slow line can split an
// escape sequence anywhere: the start of one waits a moment for its rest, and
// a rest that comes after the wait ran out is still known for one and
// dropped, never read as keys of its own (the "6" of a late "[6~" would end
// the program at the menu).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/keyboard.h"
#include "platform/key_decoder.h"

namespace sgedit::platform {

class KeyAssembler {
 public:
  using Clock = std::chrono::steady_clock;

  // How long after the start of a sequence was given up a character that
  // continues it still counts as its late rest.
  static constexpr std::chrono::milliseconds kLateRestWindow{1000};

  // escape_wait: how long the rest of an escape sequence may take, counted
  // from the last of its characters that arrived.
  KeyAssembler(KeyDecoder decoder, std::chrono::milliseconds escape_wait)
      : decoder_(std::move(decoder)), escape_wait_(escape_wait) {}

  // Characters that arrived at `now`. Pieces that arrive before the wait is
  // seen to run out (by Next or DiscardTyped) join, however far apart.
  void Add(std::u32string_view characters, Clock::time_point now);
  // A key the console decoded itself: whatever arrived before it is whole.
  void AddKey(const Key& key);

  // The next key typed, in order, once it is whole at `now`.
  std::optional<Key> Next(Clock::time_point now);
  // When Next may have a key without more input: the end of the wait for the
  // rest of a sequence. None while no sequence waits.
  std::optional<Clock::time_point> Deadline() const;
  // Whether Ctrl-C was typed; it ends the program whatever came before it.
  bool QuitTyped() const { return quit_typed_; }
  // Forgets every key typed up to `now`. The start of a sequence whose rest
  // is still on its way stays, so that the rest is not read as keys.
  void DiscardTyped(Clock::time_point now);

 private:
  enum class Ending : unsigned char { kByTime, kByKey };
  void Decode(Clock::time_point now, Ending ending);

  KeyDecoder decoder_;
  std::chrono::milliseconds escape_wait_;
  // Characters not yet decoded: the start of a sequence whose rest may come.
  std::u32string pending_;
  Clock::time_point last_arrival_;
  std::deque<Key> keys_;
  bool quit_typed_ = false;
  // The start of a sequence the wait ran out on, until kLateRestWindow has
  // passed, and how many characters at the front of pending_ are that start
  // put back to meet what arrived after it.
  std::u32string late_start_;
  Clock::time_point late_until_;
  size_t restored_ = 0;
};

}  // namespace sgedit::platform
