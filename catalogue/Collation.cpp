#include "Collation.h"

#include "Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#include <unicode/uset.h>

namespace catalogue {
namespace {

// Windows' order of the characters of the code page, where it differs from ICU's root order.
// Catalogue texts hold no other characters, so these tables are the whole of the difference.
//
// Whitespace, punctuation and symbols weigh at the first level, in Windows' order and all before
// the digits: the space, then NBSP and TAB (so none of them equals another); "@" among the
// punctuation; "…" after the other punctuation, never equal to "..."; "µ" among the symbols,
// not a Greek letter. The undefined byte 0x98 decodes to U+0098, which Windows weighs as a symbol.
constexpr std::u16string_view Symbols =
    u" \u00A0\t\n\v\f\r!\"#$%&()*,./:;?@[\\]^_`{|}~¦‘’‚“”„‹›¤€" // punctuation
    u"+<=>±«»"                                                  // mathematical signs, guillemets
    u"§©¬®°µ¶·…†‡•‰\u0098";                                     // other symbols
// The control bytes, the apostrophe, the hyphen and the dashes weigh only at the second level,
// below every accent: "co-op" sorts just after "coop", "ab-" after "ab" and before "a-b".
constexpr std::u16string_view SecondLevelOnly =
    u"\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
    u"\x1A\x1B\x1C\x1D\x1E\x1F\x7F'-–—";
// Letters: "№" and "™" are letters of their own after N and T (not "No" and "TM"); "ґ" is a
// letter of its own before д (ICU's root makes it a variant of г).
constexpr std::u16string_view Letters = u"&n<№&t<™&[before 1]д<ґ<<<Ґ";

// A character of the rules' text, quoted so that none is read as rule syntax or white space.
void AppendQuoted(std::u16string& rules, char16_t c) {
    if (c == u'\'') {
        rules += u"''";
    } else {
        rules += u'\'';
        rules += c;
        rules += u'\'';
    }
}

std::u16string WindowsRules() {
    std::u16string rules = u"&[before 1]0";
    for (const char16_t c : Symbols) {
        rules += u'<';
        AppendQuoted(rules, c);
    }
    rules += Letters;
    rules += u"&[first primary ignorable]";
    for (const char16_t c : SecondLevelOnly) {
        rules += u"<<";
        AppendQuoted(rules, c);
    }
    return rules;
}

UCollator* OpenRules(const std::u16string& rules) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    UCollator* collator = ucol_openRules(rules.data(), static_cast<int32_t>(rules.size()),
                                         UCOL_DEFAULT, UCOL_SECONDARY, &where, &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Windows' comparison whatever settings a locale's rules bring: Latin before Cyrillic (CLDR's
    // "ru" and its neighbours put Cyrillic first), accents weighed from the start of the line,
    // spaces and punctuation never ignored, digits one by one.
    ucol_setReorderCodes(collator, nullptr, 0, &status);
    ucol_setAttribute(collator, UCOL_FRENCH_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_CASE_LEVEL, UCOL_OFF, &status);
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

// Whether the locale's own tailoring changes anything a catalogue text can hold: a character of
// the code page, or a contraction of them (Czech "ch"). Most locales' tailorings do not, and
// building theirs again would be wasted: the Chinese and Japanese ones take the better part of a
// second.
bool TailorsTheCodePage(const UCollator* localeCollator) {
    std::string bytes(256, '\0');
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = static_cast<char>(b);
    }
    const std::u16string repertoire = Utf16From1251(bytes);
    const auto held = [&](UChar32 c) {
        return c <= 0xFFFF && repertoire.find(static_cast<char16_t>(c)) != std::u16string::npos;
    };

    UErrorCode status = U_ZERO_ERROR;
    USet* tailored = ucol_getTailoredSet(localeCollator, &status);
    if (U_FAILURE(status)) {
        return true;
    }
    bool touches = false;
    for (int32_t i = 0; i < uset_getItemCount(tailored) && !touches; ++i) {
        UChar32 first = 0;
        UChar32 last = 0;
        std::array<UChar, 64> text{};
        status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(tailored, i, &first, &last, text.data(),
                                            static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status)) {
            touches = true;
        } else if (length == 0) {
            touches = std::any_of(repertoire.begin(), repertoire.end(),
                                  [&](char16_t c) { return c >= first && c <= last; });
        } else {
            touches = std::all_of(text.begin(), text.begin() + length, held);
        }
    }
    uset_close(tailored);
    return touches;
}

// The user's locale's own tailoring where it touches the code page, then Windows' order on top
// of it; Windows' order alone otherwise, and when ICU does not know the locale or cannot combine
// the two.
UCollator* OpenCollator(const std::string& locale) {
    const std::u16string windows = WindowsRules();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* localeCollator = ucol_open(locale.c_str(), &status);
    std::u16string rules;
    if (U_SUCCESS(status) && TailorsTheCodePage(localeCollator)) {
        int32_t length = 0;
        const UChar* own = ucol_getRules(localeCollator, &length);
        rules.assign(own, own + length);
    }
    ucol_close(localeCollator);
    if (!rules.empty()) {
        if (UCollator* collator = OpenRules(rules + windows)) {
            return collator;
        }
    }
    return OpenRules(windows);
}

// Writes the sort key of `units` at the end of `keys`, terminating zero included.
void AppendKey(const UCollator* collator, const std::u16string& units, std::string& keys) {
    const std::size_t start = keys.size();
    std::size_t room = units.size() * 3 + 16;
    for (;;) {
        keys.resize(start + room);
        const int32_t needed = ucol_getSortKey(
            collator, units.data(), static_cast<int32_t>(units.size()),
            reinterpret_cast<uint8_t*>(keys.data() + start), static_cast<int32_t>(room));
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

LineCollator::LineCollator(std::string_view localeName) : locale_(IcuLocaleId(localeName)) {
    collator_.reset(OpenCollator(locale_));
    if (!collator_) {
        throw std::runtime_error("ICU has no collation data");
    }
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
    // Sorting on the leading bytes of each line's sort key, computed once, is far cheaper than
    // collating two texts on every comparison; only lines whose leading bytes tie get their
    // whole sort keys afterwards. Texts usually differ early, so few lines need that.
    constexpr std::size_t PrefixBytes = 16;
    struct Entry {
        // The first PrefixBytes bytes of the sort key, zero-padded, then the count produced:
        // a count below PrefixBytes means the whole key is there.
        std::array<unsigned char, PrefixBytes + 1> prefix;
        std::uint32_t index;
    };
    const UCollator* coll = collator.Get();

    std::vector<Entry> entries(lines.size());
    std::u16string units;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        units.clear();
        AppendUtf16From1251(lines[i], units);
        Entry& entry = entries[i];
        entry.prefix.fill(0);
        entry.index = static_cast<std::uint32_t>(i);
        UCharIterator iter;
        uiter_setString(&iter, units.data(), static_cast<int32_t>(units.size()));
        uint32_t state[2] = {0, 0};
        UErrorCode err = U_ZERO_ERROR;
        const int32_t produced = ucol_nextSortKeyPart(coll, &iter, state, entry.prefix.data(),
                                                      static_cast<int32_t>(PrefixBytes), &err);
        entry.prefix[PrefixBytes] =
            static_cast<unsigned char>(U_SUCCESS(err) ? produced : PrefixBytes);
    }

    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::memcmp(a.prefix.data(), b.prefix.data(), a.prefix.size()) < 0;
    });

    if (folded != nullptr) {
        folded->clear();
    }
    std::vector<std::size_t> kept;
    kept.reserve(entries.size());
    std::string keys;
    std::vector<std::pair<std::size_t, std::size_t>> group; // key offset, line index
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t last = first + 1;
        while (last < entries.size() && entries[last].prefix == entries[first].prefix) {
            ++last;
        }
        if (entries[first].prefix[PrefixBytes] < PrefixBytes) {
            // whole keys equal: one line, the first read
            kept.push_back(entries[first].index);
            for (std::size_t k = first + 1; k < last && folded != nullptr; ++k) {
                folded->push_back(entries[k].index);
            }
        } else if (last - first == 1) {
            kept.push_back(entries[first].index);
        } else {
            // Leading bytes tie: order and fold these lines by their whole sort keys.
            keys.clear();
            group.clear();
            for (std::size_t k = first; k < last; ++k) {
                units.clear();
                AppendUtf16From1251(lines[entries[k].index], units);
                group.emplace_back(keys.size(), entries[k].index);
                AppendKey(coll, units, keys);
            }
            const auto key = [&keys](const std::pair<std::size_t, std::size_t>& member) {
                return keys.c_str() + member.first;
            };
            std::stable_sort(group.begin(), group.end(), [&](const auto& a, const auto& b) {
                return std::strcmp(key(a), key(b)) < 0;
            });
            kept.push_back(group.front().second);
            for (std::size_t k = 1; k < group.size(); ++k) {
                if (std::strcmp(key(group[k - 1]), key(group[k])) == 0) {
                    if (folded != nullptr) {
                        folded->push_back(group[k].second);
                    }
                } else {
                    kept.push_back(group[k].second);
                }
            }
        }
        first = last;
    }
    if (folded != nullptr) {
        std::sort(folded->begin(), folded->end());
    }
    return kept;
}

} // namespace catalogue
