#include "Collation.h"

#include "Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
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
// not a Greek letter; "·" a symbol after "l" too (ICU's root reads "l·" as a Catalan letter).
// The undefined byte 0x98 decodes to U+0098, which Windows weighs as a symbol.
constexpr std::u16string_view Symbols =
    u" \u00A0\t\n\v\f\r!\"#$%&()*,./:;?@[\\]^_`{|}~¦‘’‚“”„‹›¤€" // punctuation
    u"+<=>±«»"                                                  // mathematical signs, guillemets
    u"§©¬®°µ¶·…†‡•‰\u0098";                                     // other symbols
// The control bytes, the apostrophe, the hyphen and the dashes, in Windows' order: they weigh
// only after every other difference of the whole line (see AppendLastLevel).
constexpr std::string_view LastLevelBytes =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
    "\x1A\x1B\x1C\x1D\x1E\x1F\x7F'-\x96\x97";
// Letters in every locale: "№" and "™" are letters of their own after N and T (not "No" and
// "TM"); "ґ" is a letter of its own before д (ICU's root makes it a variant of г).
constexpr std::u16string_view Letters = u"&n<№&t<™&[before 1]д<ґ<<<Ґ";

// The Windows locales of the code page and the letters each orders its own way; Russian is the
// order for any other language as well.
struct WindowsOrder {
    std::string_view language;
    unsigned lcid;
    std::u16string_view letters;
    // "й" a variant of "и" that counts after the rest of the line, as "ё" of "е"; elsewhere a
    // letter of its own after "ї"
    bool softI;
};
constexpr std::u16string_view SoftI = u"&и<<й<<<Й";
constexpr WindowsOrder WindowsOrders[] = {
    {"ru", 0x419, u"", false},
    {"uk", 0x422, u"&і<ї<<<Ї&щ<ь<<<Ь", false}, // "ї" a letter after "і"; "ь" before "ъ"
    {"be", 0x423, u"", true},
    {"bg", 0x402, u"", false},
    // Latin "lj" and "nj" letters of their own, after "l" and after "n" and "№", as in Serbian's
    // Latin script ("lJ" and "nJ" are two letters each)
    {"sr", 0xC1A, u"&l<lj<<<Lj<<<LJ&№<nj<<<Nj<<<NJ", true},
    {"mk", 0x42F, u"&ђ<ѓ<<<Ѓ&ћ<ќ<<<Ќ", true}, // "ѓ" and "ќ" letters after "ђ" and "ћ"
};

const WindowsOrder& OrderOf(std::string_view icuLocale) {
    const std::string_view language = icuLocale.substr(0, icuLocale.find_first_of("_-"));
    for (const WindowsOrder& order : WindowsOrders) {
        if (order.language == language) {
            return order;
        }
    }
    return WindowsOrders[0];
}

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

std::u16string WindowsRules(const WindowsOrder& order) {
    std::u16string rules = u"[suppressContractions [·]]&[before 1]0";
    for (const char16_t c : Symbols) {
        rules += u'<';
        AppendQuoted(rules, c);
    }
    rules += Letters;
    rules += order.letters;
    if (order.softI) {
        rules += SoftI;
    }
    // ICU leaves the last level's characters out altogether; AppendLastLevel weighs them.
    rules += u"&[first tertiary ignorable]";
    for (const char16_t c : Utf16From1251(LastLevelBytes)) {
        rules += u'=';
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
    // Windows' comparison: Latin before Cyrillic, accents weighed from the start of the line,
    // spaces and punctuation never ignored, digits one by one.
    ucol_setAttribute(collator, UCOL_FRENCH_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_CASE_LEVEL, UCOL_OFF, &status);
    return collator;
}

// What each byte is to the last level: counted (it weighs before the last level), ignored
// (NUL and the soft hyphen weigh nothing at all), or its weight at the last level.
enum : std::uint8_t { Counted = 0, Ignored = 1 };
using ByteClasses = std::array<std::uint8_t, 256>;

const ByteClasses& LastLevelClasses() {
    static const ByteClasses classes = [] {
        ByteClasses table{};
        table[0x00] = Ignored;
        table[0xAD] = Ignored;
        for (std::size_t rank = 0; rank < LastLevelBytes.size(); ++rank) {
            table[static_cast<unsigned char>(LastLevelBytes[rank])] =
                static_cast<std::uint8_t>(2 + rank);
        }
        return table;
    }();
    return classes;
}

// Where a last-level character stands: three bytes of base 254 (none of them 0 or 1, which end
// and separate the levels), the further along the line the smaller, as Windows has it.
constexpr std::size_t PlaceBase = 254;
constexpr std::size_t LastPlace = PlaceBase * PlaceBase * PlaceBase - 1;

// Appends the last level of `text`, which Windows weighs after every accent of the whole line:
// for each hyphen, apostrophe, dash and control byte, where it stands (the number of characters
// before it that weigh at the other levels) and its own weight. A line without any has an empty
// last level and sorts before the same line with one.
void AppendLastLevel(std::string_view text, std::string& out) {
    const ByteClasses& classes = LastLevelClasses();
    std::size_t counted = 0;
    for (const char c : text) {
        const std::uint8_t weight = classes[static_cast<unsigned char>(c)];
        if (weight == Counted) {
            ++counted;
        } else if (weight != Ignored) {
            const std::size_t place = LastPlace - std::min(counted, LastPlace);
            out += static_cast<char>(2 + place / (PlaceBase * PlaceBase));
            out += static_cast<char>(2 + place / PlaceBase % PlaceBase);
            out += static_cast<char>(2 + place % PlaceBase);
            out += static_cast<char>(weight);
        }
    }
}

bool HasLastLevel(std::string_view text) {
    const ByteClasses& classes = LastLevelClasses();
    return std::any_of(text.begin(), text.end(),
                       [&](char c) { return classes[static_cast<unsigned char>(c)] > Ignored; });
}

// Writes the sort key of `text` (whose UTF-16 is `units`) at the end of `keys`: ICU's key of the
// other levels, then, where the text has any, level separator 1 and the last level; terminating
// zero included. ICU's keys hold no byte 0 or 1 but their own separators and end, so a key that
// ends early still sorts first.
void AppendKey(const UCollator* collator, std::string_view text, const std::u16string& units,
               std::string& keys) {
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
            break;
        }
        if (static_cast<std::size_t>(needed) <= room) {
            keys.resize(start + static_cast<std::size_t>(needed));
            break;
        }
        room = static_cast<std::size_t>(needed);
    }
    if (HasLastLevel(text)) {
        keys.back() = '\x01';
        AppendLastLevel(text, keys);
        keys += '\0';
    }
}

// A UCharIterator over Windows-1251 bytes, decoding each as it is read (every character of the
// code page is one UTF-16 unit), so that ICU decodes no more of a line than it looks at. Its
// context is the text and the code page's table.
struct Text1251 {
    const unsigned char* bytes;
    const char16_t* units;
};

const char16_t* Units1251() {
    static const std::array<char16_t, 256> units = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b) {
            table[static_cast<std::size_t>(b)] =
                Utf16From1251(std::string(1, static_cast<char>(b)))[0];
        }
        return table;
    }();
    return units.data();
}

UChar32 UnitAt(const UCharIterator* iter, int32_t at) {
    const auto* text = static_cast<const Text1251*>(iter->context);
    return text->units[text->bytes[at]];
}

int32_t IteratorIndex(UCharIterator* iter, UCharIteratorOrigin origin) {
    switch (origin) {
    case UITER_ZERO:
    case UITER_START:
        return 0;
    case UITER_CURRENT:
        return iter->index;
    case UITER_LIMIT:
    case UITER_LENGTH:
        return iter->length;
    }
    return 0;
}

int32_t IteratorMove(UCharIterator* iter, int32_t delta, UCharIteratorOrigin origin) {
    const int64_t to = static_cast<int64_t>(IteratorIndex(iter, origin)) + delta;
    iter->index = static_cast<int32_t>(std::clamp<int64_t>(to, 0, iter->length));
    return iter->index;
}

UBool IteratorHasNext(UCharIterator* iter) {
    return iter->index < iter->length;
}

UBool IteratorHasPrevious(UCharIterator* iter) {
    return iter->index > 0;
}

UChar32 IteratorCurrent(UCharIterator* iter) {
    return iter->index < iter->length ? UnitAt(iter, iter->index) : U_SENTINEL;
}

UChar32 IteratorNext(UCharIterator* iter) {
    return iter->index < iter->length ? UnitAt(iter, iter->index++) : U_SENTINEL;
}

UChar32 IteratorPrevious(UCharIterator* iter) {
    return iter->index > 0 ? UnitAt(iter, --iter->index) : U_SENTINEL;
}

uint32_t IteratorGetState(const UCharIterator* iter) {
    return static_cast<uint32_t>(iter->index);
}

void IteratorSetState(UCharIterator* iter, uint32_t state, UErrorCode* status) {
    if (U_FAILURE(*status)) {
        return;
    }
    if (state > static_cast<uint32_t>(iter->length)) {
        *status = U_INDEX_OUTOFBOUNDS_ERROR;
    } else {
        iter->index = static_cast<int32_t>(state);
    }
}

// `iter` reads `line` through `text`, which must outlive it.
void SetIterator1251(UCharIterator& iter, Text1251& text, std::string_view line) {
    text = {reinterpret_cast<const unsigned char*>(line.data()), Units1251()};
    iter = UCharIterator{};
    iter.context = &text;
    iter.length = static_cast<int32_t>(line.size());
    iter.start = 0;
    iter.index = 0;
    iter.limit = iter.length;
    iter.getIndex = IteratorIndex;
    iter.move = IteratorMove;
    iter.hasNext = IteratorHasNext;
    iter.hasPrevious = IteratorHasPrevious;
    iter.current = IteratorCurrent;
    iter.next = IteratorNext;
    iter.previous = IteratorPrevious;
    iter.getState = IteratorGetState;
    iter.setState = IteratorSetState;
}

std::uint64_t BigEndianWord(const unsigned char* bytes) {
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k) {
        word = word << 8 | bytes[k];
    }
    return word;
}

// <0, 0 or >0 as Windows-1251 `a` (whose UTF-16 is `ua`) sorts before, equal to or after `b`
// (`ub`): ICU at every level but the last, then the last level.
int CompareLines(const UCollator* collator, std::string_view a, std::u16string_view ua,
                 std::string_view b, std::u16string_view ub) {
    const UCollationResult order =
        ucol_strcoll(collator, ua.data(), static_cast<int32_t>(ua.size()), ub.data(),
                     static_cast<int32_t>(ub.size()));
    if (order != UCOL_EQUAL) {
        return order;
    }
    if (!HasLastLevel(a) && !HasLastLevel(b)) {
        return 0;
    }
    std::string la;
    std::string lb;
    AppendLastLevel(a, la);
    AppendLastLevel(b, lb);
    return la.compare(lb);
}

// Each byte's rank at the collator's first level, where it has such ranks (see PrimaryRanks()).
std::optional<std::array<std::uint8_t, 256>> RanksOf(const UCollator* collator) {
    const char16_t* units = Units1251();
    std::vector<bool> inCodePage(0x10000);
    for (int b = 0; b < 256; ++b) {
        inCodePage[units[b]] = true;
    }
    // Bytes that count as one letter: a contraction (or a letter that weighs by what precedes
    // it) all of whose characters are in the code page.
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    bool joins = U_FAILURE(status);
    for (int32_t item = 0; !joins && item < uset_getItemCount(contractions); ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        std::array<UChar, 32> text{};
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, item, &start, &end, text.data(),
                                            static_cast<int32_t>(text.size()), &itemStatus);
        if (length > 0 && U_SUCCESS(itemStatus)) {
            joins = std::all_of(text.begin(), text.begin() + length,
                                [&](UChar c) { return inCodePage[c]; });
        }
    }
    uset_close(contractions);
    if (joins) {
        return std::nullopt;
    }
    // A byte that weighs twice at the first level (an expansion such as "№" as "No" would be).
    for (int b = 0; b < 256; ++b) {
        UErrorCode elementStatus = U_ZERO_ERROR;
        UCollationElements* elements = ucol_openElements(collator, &units[b], 1, &elementStatus);
        int primaries = 0;
        for (int32_t element = ucol_next(elements, &elementStatus);
             U_SUCCESS(elementStatus) && element != UCOL_NULLORDER;
             element = ucol_next(elements, &elementStatus)) {
            // the second half of a long weight is no weight of its own
            const bool continuation = (element & 0xC0) == 0xC0;
            primaries += !continuation && ucol_primaryOrder(element) != 0 ? 1 : 0;
        }
        ucol_closeElements(elements);
        if (U_FAILURE(elementStatus) || primaries > 1) {
            return std::nullopt;
        }
    }
    // The bytes in order at the first level alone; equal ones share a rank.
    UErrorCode cloneStatus = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, decltype(&ucol_close)> primary(
        ucol_clone(collator, &cloneStatus), &ucol_close);
    if (U_FAILURE(cloneStatus)) {
        return std::nullopt;
    }
    ucol_setStrength(primary.get(), UCOL_PRIMARY);
    const auto order = [&](int a, int b) {
        return ucol_strcoll(primary.get(), &units[a], 1, &units[b], 1);
    };
    std::array<int, 256> bytes{};
    std::iota(bytes.begin(), bytes.end(), 0);
    std::sort(bytes.begin(), bytes.end(), [&](int a, int b) { return order(a, b) == UCOL_LESS; });
    std::array<std::uint8_t, 256> ranks{};
    int rank = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (ucol_strcoll(primary.get(), &units[bytes[k]], 1, nullptr, 0) == UCOL_EQUAL) {
            continue; // weighs nothing at the first level
        }
        if (rank == 0 || order(bytes[k - 1], bytes[k]) != UCOL_EQUAL) {
            ++rank;
        }
        if (rank > 255) {
            return std::nullopt;
        }
        ranks[static_cast<std::size_t>(bytes[k])] = static_cast<std::uint8_t>(rank);
    }
    return ranks;
}

// RanksOf() of the collator of a Windows order: the same for every collator of its rules, and
// found once, as the contractions it asks of ICU take it a while.
std::optional<std::array<std::uint8_t, 256>> CachedRanks(unsigned lcid, const UCollator* collator) {
    static std::mutex mutex;
    static std::map<unsigned, std::optional<std::array<std::uint8_t, 256>>> found;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto known = found.find(lcid);
    if (known != found.end()) {
        return known->second;
    }
    return found.emplace(lcid, RanksOf(collator)).first->second;
}

} // namespace

void LineCollator::Closer::operator()(UCollator* collator) const {
    ucol_close(collator);
}

LineCollator::LineCollator(std::string_view localeName) : locale_(IcuLocaleId(localeName)) {
    const WindowsOrder& order = OrderOf(locale_);
    lcid_ = order.lcid;
    collator_.reset(OpenRules(WindowsRules(order)));
    if (!collator_) {
        throw std::runtime_error("ICU has no collation data");
    }
    ranks_ = CachedRanks(lcid_, collator_.get());
}

LineCollator LineCollator::FromEnvironment() {
    return LineCollator(CollationLocaleName());
}

int LineCollator::Compare(std::string_view a, std::string_view b) const {
    return CompareLines(collator_.get(), a, Utf16From1251(a), b, Utf16From1251(b));
}

std::string LineCollator::SortKey(std::string_view text) const {
    std::string key;
    AppendKey(collator_.get(), text, Utf16From1251(text), key);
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
    // Sorting on the first-level weights of each line's first characters, found once, is far
    // cheaper than collating two texts on every comparison, and texts usually differ early.
    // The weights are the bytes' ranks where the collator has them (PrimaryRanks()), else the
    // leading bytes of ICU's sort key, of which ICU reads no more of a line than they take.
    // Only lines whose leading weights tie are looked at whole afterwards: two of them (most
    // often one line twice, in another letter case) by one comparison, more by their whole
    // sort keys.
    constexpr std::size_t PrefixBytes = 16;
    struct Entry {
        // The first PrefixBytes weights, zero-padded, as two big-endian words.
        std::uint64_t high;
        std::uint64_t low;
        // How many bytes of ICU's sort key there are, then the line's index. Below PrefixBytes
        // the whole key is there, so the lines that tie are equal (never so with ranks, which
        // tell nothing of the other levels, nor with a last level: its key goes on).
        std::uint64_t countAndIndex;

        [[nodiscard]] std::uint64_t Count() const { return countAndIndex >> 32; }
        [[nodiscard]] std::size_t Index() const { return countAndIndex & 0xFFFFFFFFU; }
    };
    const auto samePrefix = [](const Entry& a, const Entry& b) {
        return a.high == b.high && a.low == b.low && a.Count() == b.Count();
    };
    const UCollator* coll = collator.Get();

    std::vector<Entry> entries(lines.size());
    const std::array<std::uint8_t, 256>* ranks = collator.PrimaryRanks();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::array<unsigned char, PrefixBytes> prefix{};
        std::uint64_t count = PrefixBytes;
        if (ranks != nullptr) {
            std::size_t n = 0;
            for (const char c : lines[i]) {
                const std::uint8_t rank = (*ranks)[static_cast<unsigned char>(c)];
                if (rank != 0) {
                    prefix[n] = rank;
                    if (++n == PrefixBytes) {
                        break;
                    }
                }
            }
        } else {
            Text1251 text{};
            UCharIterator iter;
            SetIterator1251(iter, text, lines[i]);
            uint32_t state[2] = {0, 0};
            UErrorCode err = U_ZERO_ERROR;
            const int32_t produced = ucol_nextSortKeyPart(coll, &iter, state, prefix.data(),
                                                          static_cast<int32_t>(PrefixBytes), &err);
            if (U_SUCCESS(err) && produced < static_cast<int32_t>(PrefixBytes) &&
                !HasLastLevel(lines[i])) {
                count = static_cast<std::uint64_t>(produced);
            }
        }
        Entry& entry = entries[i];
        entry.high = BigEndianWord(prefix.data());
        entry.low = BigEndianWord(prefix.data() + 8);
        entry.countAndIndex = count << 32 | std::uint64_t{i};
    }

    // The index last: equal prefixes stay in reading order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.high != b.high) {
            return a.high < b.high;
        }
        if (a.low != b.low) {
            return a.low < b.low;
        }
        return a.countAndIndex < b.countAndIndex;
    });

    if (folded != nullptr) {
        folded->clear();
    }
    std::vector<std::size_t> kept;
    kept.reserve(entries.size());
    std::u16string units;
    std::u16string other;
    std::string keys;
    std::vector<std::pair<std::size_t, std::size_t>> group; // key offset, line index
    const auto fold = [&](std::size_t index) {
        if (folded != nullptr) {
            folded->push_back(index);
        }
    };
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t last = first + 1;
        while (last < entries.size() && samePrefix(entries[last], entries[first])) {
            ++last;
        }
        if (entries[first].Count() < PrefixBytes) {
            // whole keys equal: one line, the first read
            kept.push_back(entries[first].Index());
            for (std::size_t k = first + 1; k < last; ++k) {
                fold(entries[k].Index());
            }
        } else if (last - first == 1) {
            kept.push_back(entries[first].Index());
        } else if (last - first == 2) {
            // one comparison orders or folds two lines; the same bytes need none
            const std::size_t a = entries[first].Index();
            const std::size_t b = entries[first + 1].Index();
            int order = 0;
            if (lines[a] != lines[b]) {
                units.clear();
                AppendUtf16From1251(lines[a], units);
                other.clear();
                AppendUtf16From1251(lines[b], other);
                order = CompareLines(coll, lines[a], units, lines[b], other);
            }
            kept.push_back(order <= 0 ? a : b);
            if (order == 0) {
                fold(b);
            } else {
                kept.push_back(order < 0 ? b : a);
            }
        } else {
            // More lines tie: order and fold them by their whole sort keys, in reading order.
            keys.clear();
            group.clear();
            for (std::size_t k = first; k < last; ++k) {
                const std::string& line = lines[entries[k].Index()];
                units.clear();
                AppendUtf16From1251(line, units);
                group.emplace_back(keys.size(), entries[k].Index());
                AppendKey(coll, line, units, keys);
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
                    fold(group[k].second);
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
