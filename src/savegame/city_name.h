// SPDX-License-Identifier: MIT
// The name a city record holds, as Edit Cities shows it and `--check`
// reports it.
#pragma once

#include <cstdint>
#include <string>

#include "savegame/save_file.h"

namespace sgedit {

// The bytes of the name of the city record whose marker is at marker, up to
// its zero byte or its full length.
std::string ReadCityName(SaveGame& save_game, int32_t marker);

}  // namespace sgedit
