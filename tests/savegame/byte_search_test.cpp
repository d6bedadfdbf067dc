// SPDX-License-Identifier: MIT

#include "savegame/byte_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sgedit {
namespace {

// Room around the searched stretch for probes that reach before and after it.
constexpr int kMargin = 1024;

// The search one position and one probe at a time: the oracle.
const uint8_t* ReferenceFindProbed(const uint8_t* begin, const uint8_t* end,
                                   std::span<const ProbeSet> sets) {
  for (const uint8_t* at = begin; at < end; ++at) {
    for (const ProbeSet& set : sets) {
      bool holds = true;
      for (const Probe& probe : set) holds = holds && at[probe.offset] == probe.value;
      if (holds) return at;
    }
  }
  return end;
}

// Bytes drawn from a few values, so that candidates and near misses of every
// set are frequent.
std::vector<uint8_t> Bytes(size_t size, uint64_t seed, const std::vector<uint8_t>& alphabet) {
  std::vector<uint8_t> bytes(size);
  uint64_t state = seed;
  for (uint8_t& b : bytes) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    b = alphabet[(state >> 33) % alphabet.size()];
  }
  return bytes;
}

// The shapes the scans use: a tag on three letters; a tag, a record marker
// with a check byte far ahead, and one with check bytes beside and behind it.
const ProbeSet kTag = {{{0, 'L'}, {1, 'S'}, {5, 'E'}}};
const ProbeSet kFarCheck = {{{0, 252}, {764, 4}, {0, 252}}};
const ProbeSet kCheckBehind = {{{0, 68}, {1, 0}, {-7, 2}}};

using Search = const uint8_t* (*)(const uint8_t*, const uint8_t*, std::span<const ProbeSet>);

// The search on the widest vectors this processor has, and on the ones every
// processor has; the two must agree with the oracle alike.
const struct {
  const char* name;
  Search search;
} kSearches[] = {{"widest", FindProbed}, {"portable", FindProbedPortable}};

TEST(ByteSearchTest, FindProbedMatchesTheBytewiseSearchAtEveryAlignmentAndLength) {
  const std::vector<std::vector<ProbeSet>> set_lists = {
      {kTag}, {kFarCheck, kCheckBehind}, {kTag, kFarCheck, kCheckBehind}};
  const std::vector<std::vector<uint8_t>> alphabets = {
      {'L', 'S', 'E', 252, 4, 68, 0, 2},
      {'L', 'S', 'E', 252, 4, 68, 0, 2, 1, 3, 5, 7, 9, 11, 13, 15},
  };
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    for (const auto& alphabet : alphabets) {
      const std::vector<uint8_t> bytes = Bytes(3000 + 2 * kMargin, seed, alphabet);
      const uint8_t* const base = bytes.data() + kMargin;
      for (const auto& sets : set_lists) {
        for (int shift = 0; shift < 70; ++shift) {
          for (int length : {0, 1, 5, 63, 64, 65, 127, 128, 129, 700, 2900}) {
            const uint8_t* begin = base + shift;
            const uint8_t* end = begin + std::min(length, 3000 - shift);
            const auto expected = ReferenceFindProbed(begin, end, sets) - begin;
            for (const auto& s : kSearches) {
              EXPECT_EQ(s.search(begin, end, sets) - begin, expected)
                  << s.name << " " << seed << " " << sets.size() << " " << shift << " " << length;
            }
          }
        }
      }
    }
  }
}

TEST(ByteSearchTest, FindProbedSeesCandidatesAtTheEdgesOfItsStretchOnly) {
  // A background that holds no candidate, one candidate planted at a time,
  // its check bytes before begin or past end where the probes reach them.
  const int kLength = 256;
  const struct {
    const char* what;
    int at;  // relative to begin
    const ProbeSet& set;
    bool found;
  } cases[] = {
      {"first position", 0, kTag, true},
      {"last position of a step", 63, kTag, true},
      {"first position of the next step", 64, kTag, true},
      {"last position, letters past the end", kLength - 1, kTag, true},
      {"in the tail", kLength - 3, kFarCheck, true},
      {"check byte far past the end", kLength - 1, kFarCheck, true},
      {"check byte behind begin", 0, kCheckBehind, true},
      {"just before begin", -1, kTag, false},
      {"at end", kLength, kTag, false},
  };
  const std::vector<ProbeSet> sets = {kTag, kFarCheck, kCheckBehind};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(kLength + 2 * kMargin, 0x55);
    uint8_t* const begin = bytes.data() + kMargin;
    for (const Probe& probe : c.set) begin[c.at + probe.offset] = probe.value;
    const uint8_t* const end = begin + kLength;
    for (const auto& s : kSearches) {
      EXPECT_EQ(s.search(begin, end, sets), c.found ? begin + c.at : end)
          << s.name << " " << c.what;
    }
  }
}

TEST(ByteSearchTest, FindTerminatedNameTakesTheFirstFullMatchAfterNearMisses) {
  // Near misses share the first and last letter and the zero with the name,
  // within the same 64-byte step as the match and across steps.
  std::vector<uint8_t> bytes(512 + 2 * kMargin, 0x55);
  uint8_t* const begin = bytes.data() + kMargin;
  const auto put = [&](int at, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) begin[at + i] = static_cast<uint8_t>(text[i]);
    begin[at + text.size()] = 0;
  };
  put(10, "Ilia");
  put(50, "Ilia");
  put(60, "Iria");  // crosses into the second step
  put(130, "Ilia");
  put(200, "Ilian");
  const struct {
    std::string_view name;
    int from;
    int found;  // -1: none before the end
  } cases[] = {
      {"Ilia", 0, 10}, {"Ilia", 11, 50},  {"Iria", 0, 60},  {"Ilia", 51, 130}, {"lia", 0, 11},
      {"n", 0, 204},   {"Ilian", 0, 200}, {"Ilina", 0, -1}, {"Ilia", 131, -1},
  };
  const uint8_t* const end = begin + 256;
  for (const auto& c : cases) {
    const uint8_t* found = FindTerminatedName(begin + c.from, end, c.name);
    EXPECT_EQ(found, c.found < 0 ? end : begin + c.found) << c.name << " " << c.from;
  }
}

}  // namespace
}  // namespace sgedit
