#pragma once

#include <QImage>

// What the picture tests and the preview benchmark compare pictures with; the pictures themselves
// are made by jpeg_writer.
namespace fixtures {

// The mean absolute difference per colour channel of two pictures of the same size.
[[nodiscard]] double MeanDifference(const QImage& a, const QImage& b);

} // namespace fixtures
