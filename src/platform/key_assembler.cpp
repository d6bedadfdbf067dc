// SPDX-License-Identifier: MIT

#include "platform/key_assembler.h"

#include <utility>

namespace sgedit::platform {

using Kind = DecodedInput::Kind;

void KeyAssembler::Add(std::u32string_view characters, Clock::time_point now) {
  if (characters.empty()) return;
  if (pending_.empty() && !late_start_.empty() && now < late_until_) {
    pending_ = late_start_;
    restored_ = pending_.size();
  }
  late_start_.clear();
  pending_.append(characters);
  last_arrival_ = now;
  Decode(now, Ending::kByTime);
}

void KeyAssembler::AddKey(const Key& key) {
  Decode(Clock::time_point(), Ending::kByKey);
  late_start_.clear();
  keys_.push_back(key);
}

std::optional<Key> KeyAssembler::Next(Clock::time_point now) {
  Decode(now, Ending::kByTime);
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<KeyAssembler::Clock::time_point> KeyAssembler::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return last_arrival_ + escape_wait_;
}

void KeyAssembler::DiscardTyped(Clock::time_point now) {
  Decode(now, Ending::kByTime);
  keys_.clear();
}

void KeyAssembler::Decode(Clock::time_point now, Ending ending) {
  while (!pending_.empty()) {
    const bool rest_may_come = ending == Ending::kByTime && now < last_arrival_ + escape_wait_;
    DecodedInput decoded = decoder_.Decode(pending_, true);
    if (decoded.kind == Kind::kNeedMore) {
      if (rest_may_come) return;
      if (restored_ == 0) {
        decoded = decoder_.Decode(pending_, false);
        if (ending == Ending::kByTime) {
          late_start_ = pending_.substr(0, decoded.length);
          late_until_ = now + kLateRestWindow;
        }
      }
    }
    if (restored_ > 0) {
      // Only what continues the sequence given up is its rest; anything
      // else is read as typed.
      const size_t restored = std::exchange(restored_, 0);
      const bool is_rest = decoded.kind != Kind::kNeedMore && decoded.length > restored;
      pending_.erase(0, is_rest ? decoded.length : restored);
      continue;
    }
    pending_.erase(0, decoded.length);
    if (decoded.kind == Kind::kKey) keys_.push_back(std::move(decoded.key));
    if (decoded.kind == Kind::kQuit) quit_typed_ = true;
  }
}

}  // namespace sgedit::platform
