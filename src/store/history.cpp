// SPDX-License-Identifier: MIT

#include "store/history.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "store/file_digest.h"
#include "store/journal_file.h"
#include "store/path_names.h"

namespace sgedit {
namespace {

constexpr std::string_view kSuffix = ".changes";
constexpr char kNoNumberLeft[] = "The history has no number left for another file";

std::string KeyOf(FileIo& io, const std::string& save_game_path) {
  const std::string absolute = io.AbsolutePath(save_game_path);
  return HexDigits(
      HashBytes(std::span(reinterpret_cast<const uint8_t*>(absolute.data()), absolute.size())), 16);
}

struct Segment {
  std::string name;
  uint64_t sequence = 0;
  uint64_t count = 0;
};

// KEY.SEQ.COUNT.changes, read back; nothing for any other name.
std::optional<Segment> ParseSegment(const std::string& entry, const std::string& key) {
  if (!entry.starts_with(key + ".") || !entry.ends_with(kSuffix)) return std::nullopt;
  const std::string_view middle = std::string_view(entry).substr(
      key.size() + 1, entry.size() - key.size() - 1 - kSuffix.size());
  const size_t dot = middle.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  Segment segment{entry};
  const std::string_view sequence = middle.substr(0, dot);
  const std::string_view count = middle.substr(dot + 1);
  if (std::from_chars(sequence.data(), sequence.data() + sequence.size(), segment.sequence).ptr !=
          sequence.data() + sequence.size() ||
      std::from_chars(count.data(), count.data() + count.size(), segment.count).ptr !=
          count.data() + count.size()) {
    return std::nullopt;
  }
  return segment;
}

// The history's files for key, oldest first.
std::vector<Segment> SegmentsOf(FileIo& io, const StateDirectory& state, const std::string& key) {
  std::vector<Segment> segments;
  for (const auto& entry : io.ListOwnDirectory(state.JournalDir())) {
    if (auto segment = ParseSegment(entry.name, key)) segments.push_back(*segment);
  }
  std::sort(segments.begin(), segments.end(),
            [](const Segment& a, const Segment& b) { return a.sequence < b.sequence; });
  return segments;
}

// The history's next file for key, of count changes; none after the
// largest number (a name made by hand), which would turn into the first.
std::optional<Segment> Next(const std::string& key, const std::vector<Segment>& segments,
                            uint64_t count) {
  const uint64_t last = segments.empty() ? 0 : segments.back().sequence;
  if (last == std::numeric_limits<uint64_t>::max()) return std::nullopt;
  const uint64_t sequence = last + 1;
  return Segment{
      key + "." + std::to_string(sequence) + "." + std::to_string(count) + std::string(kSuffix),
      sequence, count};
}

// Drops the oldest opens' changes beyond the bound, keeping the newest
// kHistoryKept whatever the bound says.
void Prune(FileIo& io, const StateDirectory& state, const std::vector<Segment>& segments) {
  uint64_t total = 0;
  for (const Segment& segment : segments) total += segment.count;
  for (const Segment& oldest : segments) {
    if (total <= kHistoryBound || total - oldest.count < kHistoryKept) return;
    io.RemoveOwnFile(state.JournalDir().Below(oldest.name));
    total -= oldest.count;
  }
}

}  // namespace

platform::Failure SettleIntoHistory(FileIo& io, const StateDirectory& state,
                                    const platform::OwnPath& path) {
  JournalLog log;
  if (auto failure = ReadJournalLog(io, path, log)) return failure;
  const auto whole = std::count_if(log.journals.begin(), log.journals.end(),
                                   [](const auto& j) { return j.kind == JournalKind::kWhole; });
  if (log.damaged || whole == 0) return io.RemoveOwnFile(path);
  const auto first = std::find_if(log.journals.begin(), log.journals.end(),
                                  [](const auto& j) { return j.kind == JournalKind::kWhole; });
  const std::string key = KeyOf(io, first->journal.path);
  const auto count = static_cast<uint64_t>(whole);
  std::vector<Segment> segments = SegmentsOf(io, state, key);
  std::optional<Segment> made = Next(key, segments, count);
  if (!made) return kNoNumberLeft;
  // Unflushed: a power cut that brings the room back loses nothing.
  TrimJournalFile(io, path, log.end);
  // Another file that was at the same path has a lock of its own, and may
  // take the same number at the same time: the rename never replaces, and
  // the one that comes second takes the next.
  while (auto failure = io.RenameOwnFile(path, state.JournalDir().Below(made->name))) {
    segments = SegmentsOf(io, state, key);
    const std::optional<Segment> next = Next(key, segments, count);
    if (!next || next->sequence <= made->sequence) return failure;
    made = next;
  }
  if (auto failure = io.FlushOwnDirectory(state.JournalDir())) return failure;
  segments.push_back(*made);
  Prune(io, state, segments);
  return std::nullopt;
}

std::vector<Journal> ReadHistory(FileIo& io, const StateDirectory& state, const std::string& path) {
  std::vector<Journal> changes;
  if (!state.Dir()) return changes;
  const std::string absolute = io.AbsolutePath(path);
  for (const Segment& segment : SegmentsOf(io, state, KeyOf(io, path))) {
    JournalLog log;
    if (ReadJournalLog(io, state.JournalDir().Below(segment.name), log)) continue;
    for (DecodedJournal& decoded : log.journals) {
      if (decoded.kind == JournalKind::kWhole &&
          io.AbsolutePath(decoded.journal.path) == absolute) {
        changes.push_back(std::move(decoded.journal));
      }
    }
  }
  return changes;
}

}  // namespace sgedit
