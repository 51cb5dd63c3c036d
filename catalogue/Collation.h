#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace catalogue {

// The order of catalogue lines, standing in for the comparison the collections were sorted with on
// Windows: CompareStringA for the user's locale, ignoring case. Windows users of the code page
// 1251 (Russian, Ukrainian, Belarusian, Bulgarian, Serbian Cyrillic, Macedonian) each had their
// own order; the collator follows the user's language among them, Russian for any other. It is
// ICU collation at secondary strength on the texts decoded from Windows-1251, tailored to
// Windows' order, plus a last level of its own for the hyphen, the apostrophe, the dashes and
// the control bytes, which Windows weighs only after every accent of the line. Lines it finds
// equal are one line.
class LineCollator {
  public:
    // `localeName` as the environment spells it ("uk_UA.UTF-8", "sr_RS@latin", "C"); its
    // language chooses the order. Throws std::runtime_error only when ICU has no collation data.
    explicit LineCollator(std::string_view localeName);
    // The locale from LC_ALL, then LC_COLLATE, then LANG (the first one set and not empty).
    [[nodiscard]] static LineCollator FromEnvironment();

    // The locale it was made for, as IcuLocaleId() gives it; empty for "C", "POSIX" or none.
    [[nodiscard]] const std::string& Locale() const { return locale_; }
    // The Windows locale whose order it follows: 0x419 Russian, 0x422 Ukrainian, 0x423
    // Belarusian, 0x402 Bulgarian, 0xC1A Serbian Cyrillic, 0x42F Macedonian.
    [[nodiscard]] unsigned WindowsLcid() const { return lcid_; }
    // <0, 0 or >0 as `a` sorts before, equal to or after `b` (both Windows-1251).
    [[nodiscard]] int Compare(std::string_view a, std::string_view b) const;
    // The sort key of a Windows-1251 text, its terminating zero byte included; two keys compare
    // by strcmp as their texts compare by Compare().
    [[nodiscard]] std::string SortKey(std::string_view text) const;
    // The ICU collator of every level but the last: texts it finds different compare as it says.
    [[nodiscard]] const UCollator* Get() const { return collator_.get(); }
    // Each byte's rank at ICU's first level (0 for a byte that weighs nothing there), such that
    // that level of any text is the sequence of its bytes' ranks, the zeros left out; null where
    // no such ranks exist: a byte that weighs twice there, or bytes that count as one letter
    // (Serbian "lj").
    [[nodiscard]] const std::array<std::uint8_t, 256>* PrimaryRanks() const {
        return ranks_ ? &*ranks_ : nullptr;
    }

  private:
    struct Closer {
        void operator()(UCollator* collator) const;
    };
    std::unique_ptr<UCollator, Closer> collator_;
    std::optional<std::array<std::uint8_t, 256>> ranks_;
    std::string locale_;
    unsigned lcid_ = 0;
};

// The locale name that decides the collation: LC_ALL, then LC_COLLATE, then LANG.
[[nodiscard]] std::string CollationLocaleName();
// An environment locale name to an ICU locale id: the codeset (".UTF-8") and modifier ("@euro")
// are cut off; "", "C" and "POSIX" give "".
[[nodiscard]] std::string IcuLocaleId(std::string_view localeName);

// Sorts `lines` (Windows-1251) by the collator, keeping of several equal lines the first in
// `lines` order. Returns the indexes of the kept lines in ascending order; when `folded` is
// given it receives the indexes of the lines left out, in ascending index order.
[[nodiscard]] std::vector<std::size_t> SortKeepFirst(const std::vector<std::string>& lines,
                                                     const LineCollator& collator,
                                                     std::vector<std::size_t>* folded = nullptr);

} // namespace catalogue
