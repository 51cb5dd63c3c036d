#pragma once

#include <filesystem>

namespace fuzz {

// A folder of this process for the files a fuzz target writes, in memory (/dev/shm) where the
// system has it; made on the first call, removed when the process ends normally.
[[nodiscard]] const std::filesystem::path& ScratchFolder();

// Writes `size` bytes to `file`, replacing what it held; false when it cannot.
bool WriteBytes(const std::filesystem::path& file, const void* data, std::size_t size);

// Stops the process with a crash that libFuzzer reports and saves the input of.
[[noreturn]] void Fail(const char* what);

} // namespace fuzz
