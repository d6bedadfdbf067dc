// SPDX-License-Identifier: MIT

#include "scoped_environment.h"

#include <cstdlib>
#include <utility>

namespace sgedit::testing {
namespace {

void Set(const std::string& name, const std::optional<std::string>& value) {
  if (value.has_value()) {
    // The 1 lets setenv replace a value that is already there.
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // Copied before Set runs, as a later setenv may invalidate getenv's pointer. A null leaves
  // previous_ empty, and the destructor then removes the variable.
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  Set(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { Set(name_, previous_); }

}  // namespace sgedit::testing
