// SPDX-License-Identifier: MIT

#include "platform/key_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sgedit::platform {
namespace {

using namespace keys;
using namespace std::chrono_literals;
using Clock = KeyAssembler::Clock;

constexpr auto kWait = 25ms;

struct Arrival {
  int at_ms;
  std::u32string characters;
};

Clock::time_point At(std::chrono::milliseconds ms) { return Clock::time_point() + 1h + ms; }

void TakeKeys(KeyAssembler& typed, Clock::time_point now, std::vector<Key>& keys) {
  while (const std::optional<Key> key = typed.Next(now)) keys.push_back(*key);
}

// The keys read from the arrivals by a console that waits for keys all the
// while: it looks again whenever the wait for a sequence's rest runs out.
std::vector<Key> KeysRead(const std::vector<Arrival>& arrivals) {
  KeyAssembler typed(KeyDecoder(), kWait);
  std::vector<Key> keys;
  const auto wait_until = [&](Clock::time_point then) {
    while (const std::optional<Clock::time_point> deadline = typed.Deadline()) {
      if (*deadline >= then) break;
      TakeKeys(typed, *deadline, keys);
      if (typed.Deadline() == deadline) {
        ADD_FAILURE() << "the wait did not end at its deadline";
        break;
      }
    }
  };
  for (const Arrival& arrival : arrivals) {
    const Clock::time_point now = At(std::chrono::milliseconds(arrival.at_ms));
    wait_until(now);
    typed.Add(arrival.characters, now);
    TakeKeys(typed, now, keys);
  }
  wait_until(At(1h));
  if (typed.QuitTyped()) keys.push_back("<quit>");
  return keys;
}

struct Case {
  const char* what;
  std::vector<Arrival> arrivals;
  std::vector<Key> keys;
};

TEST(KeyAssemblerTest, SplitSequencesJoinWithinTheWaitAndTheirLateRestIsDropped) {
  const Case cases[] = {
      {"PgDn whole", {{0, U"\033[6~"}}, {kPgDn}},
      {"PgDn split, its rest just inside the wait", {{0, U"\033"}, {24, U"[6~"}}, {kPgDn}},
      {"PgDn split, its rest just after the wait", {{0, U"\033"}, {26, U"[6~x"}}, {kEsc, "x"}},
      {"PgDn in three pieces, each inside the wait",
       {{0, U"\033"}, {20, U"[6"}, {40, U"~"}},
       {kPgDn}},
      {"the wait ran out after \"\\033[6\"", {{0, U"\033[6"}, {30, U"~"}, {2000, U"x"}}, {"x"}},
      {"a rest later than a second is typed",
       {{0, U"\033"}, {1100, U"[6~"}},
       {kEsc, "[", "6", "~"}},
      {"a key after Esc", {{0, U"\033"}, {300, U"x"}}, {kEsc, "x"}},
      {"\"[\" after Esc, alone", {{0, U"\033"}, {300, U"["}}, {kEsc, "["}},
      {"a new sequence after Esc", {{0, U"\033"}, {300, U"\033[B"}}, {kEsc, kDown}},
      {"only what comes next can be the rest",
       {{0, U"\033"}, {100, U"x"}, {200, U"[6~"}},
       {kEsc, "x", "[", "6", "~"}},
      {"a mouse report in two pieces", {{0, U"a\033[M"}, {10, U" !!b"}}, {"a", "b"}},
      {"a window title split at the wait's edge", {{0, U"\033]0;ti"}, {24, U"tle\a"}}, {}},
      {"a window title whose end came late",
       {{0, U"\033]0;ti"}, {60, U"tle\a"}, {2000, U"x"}},
       {"x"}},
      {"Ctrl-C among the keys", {{0, U"ab\003c"}}, {"a", "b", "c", "<quit>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysRead(c.arrivals), c.keys) << c.what;
}

TEST(KeyAssemblerTest, PiecesNobodyReadInBetweenJoin) {
  KeyAssembler typed(KeyDecoder(), kWait);
  typed.Add(U"\033", At(0ms));
  typed.Add(U"[6~", At(200ms));
  EXPECT_EQ(typed.Next(At(200ms)), kPgDn);
  EXPECT_EQ(typed.Deadline(), std::nullopt);
}

TEST(KeyAssemblerTest, DiscardingForgetsTheKeysTypedButNotASequenceOnItsWay) {
  KeyAssembler typed(KeyDecoder(), kWait);
  typed.Add(U"yn\033[", At(0ms));
  typed.DiscardTyped(At(1ms));
  typed.Add(U"6~y", At(5ms));
  std::vector<Key> keys;
  TakeKeys(typed, At(5ms), keys);
  EXPECT_EQ(keys, (std::vector<Key>{kPgDn, "y"}));
}

TEST(KeyAssemblerTest, AKeyTheConsoleDecodedEndsTheWait) {
  KeyAssembler typed(KeyDecoder(), kWait);
  typed.Add(U"\033", At(0ms));
  typed.AddKey(kUp);
  typed.Add(U"[6~", At(2ms));
  std::vector<Key> keys;
  TakeKeys(typed, At(2ms), keys);
  EXPECT_EQ(keys, (std::vector<Key>{kEsc, kUp, "[", "6", "~"}));
}

}  // namespace
}  // namespace sgedit::platform
