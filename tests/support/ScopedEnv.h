/*
 * Sets or unsets a variable on construction and restores its earlier state on destruction,
 * unsetting it again if it was not set before.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before Set, since setenv may invalidate the pointer from getenv.
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the string must outlive the object.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
