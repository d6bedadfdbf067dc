// SPDX-License-Identifier: MIT
// sgedit-fuzz-seeds DIR: writes the fuzz target's seed inputs into DIR (the
// repository keeps them in fuzz/corpus; a unit test checks they are current).
#include <cstdio>
#include <fstream>

#include "testing/fuzz_input.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const auto& [name, bytes] : sgedit::testing::SeedInputs()) {
    const std::string path = std::string(argv[1]) + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
