// SPDX-License-Identifier: MIT

#include "store/page_runs.h"

#include <algorithm>

#include "store/file_digest.h"

namespace sgedit {
void PageRuns::AddStretch(int64_t first, int64_t last) {
  const int64_t first_page = first / kDigestPageSize;
  const int64_t last_page = last / kDigestPageSize;
  if (runs_.empty() || runs_.back().first + static_cast<int64_t>(runs_.back().read_bytes.size()) <
                           first_page * kDigestPageSize) {
    runs_.push_back({first_page * kDigestPageSize, {}, {}});
  }
  PageRun& run = runs_.back();
  const int64_t end = std::min((last_page + 1) * kDigestPageSize, file_length_);
  run.read_bytes.resize(static_cast<size_t>(end - run.first));
  stretches_.push_back({runs_.size() - 1, first, static_cast<size_t>(last - first + 1)});
}

platform::Failure PageRuns::Read(SaveGame& save_game) {
  for (PageRun& run : runs_) {
    if (auto failure = save_game.Io().ReadFully(save_game.File(), run.read_bytes.data(),
                                                run.read_bytes.size(), run.first)) {
      return failure;
    }
    run.bytes_to_write = run.read_bytes;
  }
  return std::nullopt;
}

platform::Failure PageRuns::StillHoldsWhatWasRead(SaveGame& save_game, bool& holds) {
  holds = true;
  std::vector<uint8_t> now;
  for (const PageRun& run : runs_) {
    now.resize(run.read_bytes.size());
    if (auto failure =
            save_game.Io().ReadFully(save_game.File(), now.data(), now.size(), run.first)) {
      return failure;
    }
    holds = holds && now == run.read_bytes;
  }
  return std::nullopt;
}

platform::Failure PageRuns::Write(SaveGame& save_game, Side side) const {
  for (const Stretch& stretch : stretches_) {
    const PageRun& run = runs_[stretch.run];
    const auto& bytes = side == Side::kToWrite ? run.bytes_to_write : run.read_bytes;
    if (auto failure =
            save_game.Io().WriteFully(save_game.File(), bytes.data() + (stretch.first - run.first),
                                      stretch.size, stretch.first)) {
      return failure;
    }
  }
  return std::nullopt;
}

platform::Failure PageRuns::Holds(SaveGame& save_game, Side side, bool& holds) const {
  holds = true;
  std::vector<uint8_t> now;
  for (const Stretch& stretch : stretches_) {
    const PageRun& run = runs_[stretch.run];
    const auto& bytes = side == Side::kToWrite ? run.bytes_to_write : run.read_bytes;
    now.resize(stretch.size);
    if (auto failure =
            save_game.Io().ReadFully(save_game.File(), now.data(), now.size(), stretch.first)) {
      return failure;
    }
    holds =
        holds && std::equal(now.begin(), now.end(), bytes.begin() + (stretch.first - run.first));
  }
  return std::nullopt;
}

uint64_t PageRuns::DigestChange() const {
  uint64_t change = 0;
  for (const PageRun& run : runs_) {
    change += HashPages(run.first, run.bytes_to_write, file_length_) -
              HashPages(run.first, run.read_bytes, file_length_);
  }
  return change;
}

}  // namespace sgedit
