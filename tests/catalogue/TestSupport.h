#pragma once

#include "Catalogue.h"
#include "Encoding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "catalogue-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

inline void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// UTF-8 source text to the collection's 8-bit bytes.
inline std::string Cp(std::string_view utf8) {
    return catalogue::To1251FromUtf8(utf8);
}

// ".\DB\dbsoft.mob" under `root` as this host names it.
inline fs::path DbPath(const fs::path& root, std::string_view file) {
    std::string rel(file.substr(2));
    for (char& c : rel) {
        if (c == '\\') {
            c = '/';
        }
    }
    return root / rel;
}

// The eight DB files of a collection; files not given are written empty.
inline void WriteCollection(const fs::path& root,
                            const std::map<std::string_view, std::string>& contents) {
    for (const std::string_view file : catalogue::DbFiles) {
        const auto it = contents.find(file);
        WriteFile(DbPath(root, file), it == contents.end() ? std::string() : it->second);
    }
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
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
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
