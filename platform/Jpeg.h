#pragma once

#include "Picture.h"
#include "Worker.h"

#include <QSize>
#include <QtGlobal>
#include <filesystem>

namespace platform {

// A JPEG file is read into memory whole; larger files are refused unread.
inline constexpr qint64 MaxJpegFileBytes = 4 * MaxPicturePixels;
// A progressive JPEG with more scans than this is refused: a forged file could otherwise make
// the decoder run over the whole picture again for every one of thousands of tiny scans.
inline constexpr int MaxProgressiveScans = 500;

// Decodes a JPEG file with libjpeg, only as much of it as the request will draw: a picture that
// is drawn smaller is decoded at the smallest DCT scale (1/2, 1/4 or 1/8) that is still at least
// the drawn size and then scaled smoothly; a picture drawn at its own size but larger than the
// frame is decoded only in the part the frame shows. A picture the decoder rejects gives the
// error "JPEG error #N", N being the decoder's message number; recoverable damage (such as a
// truncated file) is not an error: the result shows what the decoder could read. A decode whose
// `cancel` flag is set stops between scanlines and gives no picture (`cancelled`).
[[nodiscard]] DecodedPicture DecodeJpeg(const std::filesystem::path& file,
                                        const PictureRequest& request,
                                        const CancelFlag* cancel = nullptr);

// Reads and checks only the file's header, as quickly as a selection can afford: the picture's
// size in `natural`, or what DecodeJpeg would report for a file that is not a JPEG, whose header
// is cut short or broken, or that claims too many pixels. Never any pixels.
[[nodiscard]] DecodedPicture ReadJpegHeader(const std::filesystem::path& file);

// The denominator d of the DCT scale 1/d (8, 4, 2 or 1) whose output, each side rounded up as
// libjpeg does, is the smallest still at least `drawn` on both sides.
[[nodiscard]] int JpegScaleDenominator(QSize picture, QSize drawn);

} // namespace platform
