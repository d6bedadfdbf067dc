// Text from outside the program (the environment, the command line) made safe
// to repeat in a message on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace sgedit {

// Printable ASCII stays as it is; every other byte becomes "\xNN" and a
// backslash "\\", so no byte reaches the terminal as a control code and the
// bytes can be read back from the text.
std::string EscapeControlBytes(std::string_view text);

}  // namespace sgedit
