#pragma once

#include <filesystem>

namespace sample {

// Writes the whole sample collection (DB files, item folders, pictures, the Pictures and Video
// folders) under `root`, creating it. The same bytes come out on every run.
void WriteCollection(const std::filesystem::path& root);

} // namespace sample
