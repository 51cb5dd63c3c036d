#pragma once

#include "Picture.h"
#include "Worker.h"

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

namespace platform {

// A JPEG file is read into memory whole; larger files are refused unread.
inline constexpr qint64 MaxJpegFileBytes = 4 * MaxPicturePixels;
// A progressive JPEG with more scans than this is refused: a forged file could otherwise make
// the decoder run over the whole picture again for every one of thousands of tiny scans.
inline constexpr int MaxProgressiveScans = 500;

// Decodes a JPEG file's bytes with libjpeg, only as much of it as the request will draw: a picture that
// is drawn smaller is decoded at the smallest DCT scale (1/2, 1/4 or 1/8) that is still at least
// the drawn size and then scaled smoothly; a picture drawn at its own size but larger than the
// frame is decoded only in the part the frame shows. A picture the decoder rejects gives the
// error "JPEG error #N", N being the decoder's message number; recoverable damage (such as a
// truncated file) is not an error: the result shows what the decoder could read. A decode whose
// `cancel` flag is set stops between scanlines and gives no picture (`cancelled`).
[[nodiscard]] DecodedPicture DecodeJpeg(const QByteArray& bytes, const PictureRequest& request,
                                        const CancelFlag* cancel = nullptr);

// Checks only the header in the first bytes of a file: the picture's size in `natural`, or what
// DecodeJpeg would report for a file that is not a JPEG, whose header is cut short or broken, or
// that claims too many pixels. Never any pixels. `endedEarly` tells that the bytes ended inside
// the header: only more of the file can tell whether it is whole.
[[nodiscard]] DecodedPicture ReadJpegHeader(const QByteArray& bytes, bool* endedEarly = nullptr);

// The denominator d of the DCT scale 1/d (8, 4, 2 or 1) whose output, each side rounded up as
// libjpeg does, is the smallest still at least `drawn` on both sides.
[[nodiscard]] int JpegScaleDenominator(QSize picture, QSize drawn);

} // namespace platform
