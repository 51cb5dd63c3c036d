#pragma once

#include <QByteArray>
#include <QImage>

// The window's artwork. Every picture is drawn from the same scene, so the pieces that lie side by
// side in the window (header and corner, panel and section buttons, button and marker) meet
// without a seam.
namespace artwork {

[[nodiscard]] QImage WindowPicture();             // 800 x 600, its top 112 rows are the header
[[nodiscard]] QImage PanelPicture();              // 800 x 488
[[nodiscard]] QImage SectionButtonPicture();      // 174 x 31
[[nodiscard]] QImage SectionMarkerPicture();      // 27 x 31, over the button's left end
[[nodiscard]] QImage CornerPicture();             // 52 x 41, minimise and close glyphs
[[nodiscard]] QImage ScrollArrowPicture(bool up); // 9 x 6 with transparency, for the skin

// The same pictures with `scale` device pixels to each of the window's pixels (their device
// pixel ratio), for screens that have them; at scale 1 they are the pictures above.
[[nodiscard]] QImage WindowPictureAt(int scale);
[[nodiscard]] QImage PanelPictureAt(int scale);
[[nodiscard]] QImage SectionButtonPictureAt(int scale);
[[nodiscard]] QImage SectionMarkerPictureAt(int scale);
[[nodiscard]] QImage CornerPictureAt(int scale);
[[nodiscard]] QImage ScrollArrowPictureAt(bool up, int scale);

// The program's icon for the desktop: the header's logo on a transparent ground.
[[nodiscard]] QImage IconPicture(int size); // size x size
[[nodiscard]] QByteArray IconSvg();         // the same drawing, scalable

} // namespace artwork
