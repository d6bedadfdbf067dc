// SPDX-License-Identifier: MIT
// Sets or removes an environment variable until the end of the scope. One
// implementation per platform (posix/, windows/), as the system's own calls
// differ.
#pragma once

#include <optional>
#include <string>

namespace sgedit::testing {

class ScopedEnvironment {
 public:
  // Removes the variable when value is nothing.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace sgedit::testing
