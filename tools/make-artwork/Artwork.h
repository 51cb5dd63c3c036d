#pragma once

#include <QByteArray>
#include <QImage>

// The window's artwork. Every picture is drawn from the same scene, so the pieces that lie side by
// side in the window (header and corner, panel and section buttons, button and marker) meet
// without a seam.
namespace artwork {

// `scale` is the number of device pixels to each of the window's pixels (the pictures' device
// pixel ratio), for screens that have more than one; the sizes are the window's pixels.
[[nodiscard]] QImage WindowPictureAt(int scale);        // 800 x 600, its top 112 rows the header
[[nodiscard]] QImage PanelPictureAt(int scale);         // 800 x 488
[[nodiscard]] QImage SectionButtonPictureAt(int scale); // 174 x 31
[[nodiscard]] QImage SectionMarkerPictureAt(int scale); // 27 x 31, over the button's left end
[[nodiscard]] QImage CornerPictureAt(int scale);        // 52 x 41, minimise and close glyphs
[[nodiscard]] QImage ScrollArrowPictureAt(bool up, int scale); // 9 x 6, transparent, the skin's

// The program's icon for the desktop: the header's logo on a transparent ground.
[[nodiscard]] QImage IconPicture(int size); // size x size
[[nodiscard]] QByteArray IconSvg();         // the same drawing, scalable

} // namespace artwork
