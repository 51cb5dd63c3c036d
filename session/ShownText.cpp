/*
 * Cuts the text before decoding it; substr from position 0 accepts empty or shorter text
 * unchanged.
 */
#include "ShownText.h"

#include "Encoding.h"
#include "Label.h"

namespace session {

QString ShownText(std::string_view text1251) {
    const std::string_view shown = text1251.substr(0, platform::MaxShownCaption);
    return QString::fromStdU16String(catalogue::Utf16From1251(shown));
}

} // namespace session
