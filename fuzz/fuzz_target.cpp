// SPDX-License-Identifier: MIT
// libFuzzer's entry: each input is saved games and keys (see
// testing/fuzz_input.h) run through the whole program, then run again and
// cut short in the middle of its first change. A broken promise aborts, so
// that libFuzzer keeps the input as a finding.
#include <cstdio>
#include <cstdlib>

#include "testing/fuzz_input.h"
#include "testing/whole_program_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using sgedit::testing::FuzzInputDecoder;
  using sgedit::testing::WholeProgramHarness;
  // One directory and one set of built games for the whole process.
  static FuzzInputDecoder decoder;
  static WholeProgramHarness harness;
  const sgedit::testing::FuzzCase input = decoder.Decode(data, size);
  sgedit::testing::KeyList keys(input.keys);
  sgedit::testing::RunReport report = harness.Run(input.files, keys);
  if (report.violations.empty()) {
    // Again, killed in the middle of its first change: the next open must
    // undo it.
    sgedit::testing::KeyList again(input.keys);
    report = harness.RunCutShort(input.files, again);
  }
  if (report.violations.empty()) return 0;
  std::fprintf(stderr, "The promise was broken after %zu keys:\n", report.keys_read);
  for (const std::string& violation : report.violations) {
    std::fprintf(stderr, "  %s\n", violation.c_str());
  }
  std::abort();
}
