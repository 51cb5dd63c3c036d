/*
 * Computes the pixel positions of tab captions and list slots.
 */
#include "FormLayout.h"

namespace form1 {

std::array<int, TabCount> TabLefts(const std::array<int, TabCount>& widths) {
    std::array<int, TabCount> lefts{};
    lefts[0] = FirstTabLeft;
    for (int k = 1; k < TabCount; ++k) {
        lefts[k] = lefts[k - 1] + widths[k - 1] + TabGap;
    }
    return lefts;
}

int SlotTop(int slot) {
    // Slot 7 lies at 46 + 102 + 1 = 149, slot 19 at 46 + 306 + 2 = 354.
    int top = 46 + (slot - 1) * 17;
    if (slot >= 7) {
        ++top;
    }
    if (slot >= 19) {
        ++top;
    }
    return top;
}

} // namespace form1
