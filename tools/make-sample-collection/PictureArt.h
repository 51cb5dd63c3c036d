#pragma once

#include <QImage>
#include <cstdint>

namespace sample {

// A procedural picture of width x height pixels: a gradient backdrop, a few soft shapes chosen by
// `seed` and `number` drawn large in seven-segment digits, so each item's picture is recognisable.
// Uses no fonts, so it needs no application object and comes out the same on every machine.
[[nodiscard]] QImage DrawPicture(int width, int height, std::uint32_t seed, int number);

} // namespace sample
