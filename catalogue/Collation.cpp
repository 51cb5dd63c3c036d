#include "Collation.h"

#include "Encoding.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace catalogue {
namespace {

UCollator* OpenCollator(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (collator != nullptr) {
        ucol_setStrength(collator, UCOL_SECONDARY);
    }
    return collator;
}

// Writes the sort key of `units` at the end of `keys`, terminating zero included.
void AppendKey(const UCollator* collator, const std::u16string& units, std::string& keys) {
    const std::size_t start = keys.size();
    std::size_t room = units.size() * 3 + 16;
    for (;;) {
        keys.resize(start + room);
        const int32_t needed =
            ucol_getSortKey(collator, units.data(), static_cast<int32_t>(units.size()),
                            reinterpret_cast<uint8_t*>(keys.data() + start),
                            static_cast<int32_t>(room));
        if (needed <= 0) {
            keys.resize(start);
            keys += '\0';
            return;
        }
        if (static_cast<std::size_t>(needed) <= room) {
            keys.resize(start + static_cast<std::size_t>(needed));
            return;
        }
        room = static_cast<std::size_t>(needed);
    }
}

} // namespace

void LineCollator::Closer::operator()(UCollator* collator) const {
    ucol_close(collator);
}

LineCollator::LineCollator(std::string_view localeName)
    : locale_(IcuLocaleId(localeName)) {
    collator_.reset(OpenCollator(locale_));
}

LineCollator LineCollator::FromEnvironment() {
    return LineCollator(CollationLocaleName());
}

int LineCollator::Compare(std::string_view a, std::string_view b) const {
    const std::u16string ua = Utf16From1251(a);
    const std::u16string ub = Utf16From1251(b);
    return ucol_strcoll(collator_.get(), ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                        static_cast<int32_t>(ub.size()));
}

std::string LineCollator::SortKey(std::string_view text) const {
    std::string key;
    AppendKey(collator_.get(), Utf16From1251(text), key);
    return key;
}

std::string CollationLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::string IcuLocaleId(std::string_view localeName) {
    const std::size_t cut = localeName.find_first_of(".@");
    const std::string_view base = localeName.substr(0, cut);
    if (base == "C" || base == "POSIX") {
        return {};
    }
    return std::string(base);
}

std::vector<std::size_t> SortKeepFirst(const std::vector<std::string>& lines,
                                       const LineCollator& collator,
                                       std::vector<std::size_t>* folded) {
    // One sort key per line, all in one buffer: comparing keys is a strcmp, far cheaper than
    // collating two texts on every comparison of the sort.
    std::string keys;
    keys.reserve(lines.size() * 48);
    std::vector<std::size_t> offsets(lines.size());
    std::u16string units;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        units.clear();
        AppendUtf16From1251(lines[i], units);
        offsets[i] = keys.size();
        AppendKey(collator.Get(), units, keys);
    }

    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const char* base = keys.data();
    const auto key = [&](std::size_t i) { return base + offsets[i]; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::strcmp(key(a), key(b)) < 0;
    });

    std::vector<std::size_t> kept;
    kept.reserve(order.size());
    for (const std::size_t i : order) {
        if (!kept.empty() && std::strcmp(key(kept.back()), key(i)) == 0) {
            if (folded != nullptr) {
                folded->push_back(i);
            }
            continue;
        }
        kept.push_back(i);
    }
    if (folded != nullptr) {
        std::sort(folded->begin(), folded->end());
    }
    return kept;
}

} // namespace catalogue
