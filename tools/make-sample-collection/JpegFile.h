#pragma once

#include <QImage>
#include <filesystem>

namespace sample {

// Compresses a picture as a baseline JPEG (quality 0 to 100) with libjpeg and writes it to `path`.
// Throws std::runtime_error when the file cannot be written or libjpeg fails.
void WriteJpeg(const std::filesystem::path& path, const QImage& picture, int quality);

} // namespace sample
