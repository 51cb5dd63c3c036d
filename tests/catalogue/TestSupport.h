#pragma once

#include "Catalogue.h"
#include "Encoding.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

namespace fs = std::filesystem;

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

} // namespace testsupport
