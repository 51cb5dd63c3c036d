/*
 * Turns text between single-byte code pages, UTF-8 and UTF-16. Each code page gets one table,
 * built from ICU on first use and then only read, so decoding is a lookup per byte. Encoding to
 * Windows-1251 goes through UTF-16 and a binary search in the same table's reverse list. The UTF-8
 * and UTF-16 conversions call ICU directly and size their output for the worst case first, then
 * trim it.
 */
#include "Encoding.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <utility>
#include <vector>

namespace catalogue {
namespace {

// Each code page maps every byte to one BMP code point, so one table built once from ICU's
// converter serves every decoding without touching a converter again.
struct Tables {
    std::array<char16_t, 256> utf16{};
    std::array<std::string, 256> utf8;
    std::vector<std::pair<char16_t, unsigned char>> reverse; // sorted by code point
};

// If ICU cannot open the converter, bytes below 0x80 still map to themselves and the rest become
// U+FFFD.
Tables BuildTables(const char* codePage) {
    Tables t;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(codePage, &status);
    for (int b = 0; b < 256; ++b) {
        char16_t unit = u'\uFFFD';
        if (conv != nullptr) {
            UErrorCode err = U_ZERO_ERROR;
            const char in = static_cast<char>(b);
            UChar out[4];
            // With the stop callback, a byte the converter rejects fails the call, and unit keeps
            // U+FFFD.
            ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
            const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &err);
            if (U_SUCCESS(err) && n == 1) {
                unit = out[0];
            }
            ucnv_reset(conv);
        } else if (b < 0x80) {
            unit = static_cast<char16_t>(b);
        }
        t.utf16[b] = unit;

        // One BMP unit takes at most three UTF-8 bytes. The explicit length below also keeps byte
        // 0 as a one-character string.
        char buf[4];
        int32_t len = 0;
        UErrorCode err = U_ZERO_ERROR;
        const UChar u = unit;
        u_strToUTF8(buf, sizeof buf, &len, &u, 1, &err);
        t.utf8[b].assign(buf, static_cast<std::size_t>(len));

        // Leaving U+FFFD out of the reverse list makes replacement characters encode as "?".
        if (unit != u'\uFFFD') {
            t.reverse.emplace_back(unit, static_cast<unsigned char>(b));
        }
    }
    if (conv != nullptr) {
        ucnv_close(conv);
    }
    std::sort(t.reverse.begin(), t.reverse.end());
    return t;
}

const Tables& Table() {
    static const Tables tables = BuildTables("windows-1251");
    return tables;
}

const Tables& Table866() {
    static const Tables tables = BuildTables("ibm-866");
    return tables;
}

// Keeps what `out` already holds and grows it once. The cast to unsigned char matters: a signed
// char of 0x80 or more would give a negative index.
void AppendDecoded(const Tables& tables, std::string_view bytes, std::u16string& out) {
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t* dst = out.data() + start;
    for (const char c : bytes) {
        *dst++ = tables.utf16[static_cast<unsigned char>(c)];
    }
}

} // namespace

std::string Utf8From1251(std::string_view bytes) {
    const auto& table = Table().utf8;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        out += table[static_cast<unsigned char>(c)];
    }
    return out;
}

std::u16string Utf16From1251(std::string_view bytes) {
    std::u16string out;
    AppendUtf16From1251(bytes, out);
    return out;
}

void AppendUtf16From1251(std::string_view bytes, std::u16string& out) {
    AppendDecoded(Table(), bytes, out);
}

std::u16string Utf16From866(std::string_view bytes) {
    std::u16string out;
    AppendDecoded(Table866(), bytes, out);
    return out;
}

std::optional<std::u16string> Utf16FromUtf8(std::string_view bytes) {
    // UTF-8 never yields more UTF-16 units than it has bytes: three bytes of "€" give one unit,
    // four bytes of an emoji give two. A completely filled buffer only draws a missing-terminator
    // warning, which U_FAILURE ignores.
    std::u16string out(bytes.size(), u'\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &len, bytes.data(),
                  static_cast<int32_t>(bytes.size()), &err);
    if (U_FAILURE(err)) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(len));
    return out;
}

std::string Utf8FromUtf16(std::u16string_view units) {
    // Three bytes per unit is the ceiling, since a surrogate pair needs four bytes for two units.
    std::string out(units.size() * 3, '\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, units.data(),
                       static_cast<int32_t>(units.size()), 0xFFFD, nullptr, &err);
    out.resize(U_SUCCESS(err) ? static_cast<std::size_t>(len) : 0);
    return out;
}

std::string To1251FromUtf8(std::string_view utf8) {
    std::u16string units(utf8.size(), u'\0');
    int32_t len = 0;
    UErrorCode err = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &len, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &err);
    if (U_FAILURE(err)) {
        return std::string(utf8.size(), '?');
    }
    units.resize(static_cast<std::size_t>(len));

    const auto& reverse = Table().reverse;
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // The conversion above leaves only paired surrogates, so skipping the second half gives
        // one "?" per character, not two.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) {
            ++i; // a code point beyond the BMP has no byte in the code page
            out += '?';
            continue;
        }
        // Pairs sort by code point, then byte, so searching with byte 0 lands on the first entry
        // for `u`, if there is one.
        const auto it = std::lower_bound(reverse.begin(), reverse.end(),
                                         std::make_pair(u, static_cast<unsigned char>(0)));
        if (it != reverse.end() && it->first == u) {
            out += static_cast<char>(it->second);
        } else {
            out += '?';
        }
    }
    return out;
}

} // namespace catalogue
