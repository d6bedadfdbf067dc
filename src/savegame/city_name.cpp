// SPDX-License-Identifier: MIT

#include "savegame/city_name.h"

#include "savegame/layout.h"

namespace sgedit {

// Reads byte by byte and stops before the zero; a name filling all kCityNameLength bytes needs
// none, and an empty one gives "".
std::string ReadCityName(SaveGame& save_game, int32_t marker) {
  std::string name;
  for (int i = 0; i < kCityNameLength; ++i) {
    const uint8_t b = save_game.ReadSaveByte(int64_t{marker} + kCityNameOffset + i);
    if (b == 0) break;
    name.push_back(static_cast<char>(b));
  }
  return name;
}

}  // namespace sgedit
