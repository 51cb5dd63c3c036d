#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace catalogue {

// The order of catalogue lines, standing in for the comparison the collections were sorted with on
// Windows (CompareStringA for the user's locale, ignoring case): ICU collation at secondary
// strength on the texts decoded from Windows-1251, with the user's locale's own letters and
// Windows' order for the rest (Latin before Cyrillic, symbols and punctuation, "ґ", hyphens and
// dashes at the second level). Lines it finds equal are one line.
class LineCollator {
  public:
    // `localeName` as the environment spells it ("ru_RU.UTF-8", "de_DE@euro", "C");
    // an empty name, "C" and "POSIX" give Windows' order alone, and so does a locale ICU does
    // not know. Throws std::runtime_error only when ICU has no collation data at all.
    explicit LineCollator(std::string_view localeName);
    // The locale from LC_ALL, then LC_COLLATE, then LANG (the first one set and not empty).
    [[nodiscard]] static LineCollator FromEnvironment();

    // The ICU locale id in use; empty for the root collation.
    [[nodiscard]] const std::string& Locale() const { return locale_; }
    // <0, 0 or >0 as `a` sorts before, equal to or after `b` (both Windows-1251).
    [[nodiscard]] int Compare(std::string_view a, std::string_view b) const;
    // The ICU sort key of a Windows-1251 text, its terminating zero byte included; two keys
    // compare by strcmp as their texts compare by Compare().
    [[nodiscard]] std::string SortKey(std::string_view text) const;
    [[nodiscard]] const UCollator* Get() const { return collator_.get(); }

  private:
    struct Closer {
        void operator()(UCollator* collator) const;
    };
    std::unique_ptr<UCollator, Closer> collator_;
    std::string locale_;
};

// The locale name that decides the collation: LC_ALL, then LC_COLLATE, then LANG.
[[nodiscard]] std::string CollationLocaleName();
// An environment locale name to an ICU locale id: the codeset (".UTF-8") and modifier ("@euro")
// are cut off; "", "C" and "POSIX" give "" (root).
[[nodiscard]] std::string IcuLocaleId(std::string_view localeName);

// Sorts `lines` (Windows-1251) by the collator, keeping of several equal lines the first in
// `lines` order. Returns the indexes of the kept lines in ascending order; when `folded` is
// given it receives the indexes of the lines left out, in ascending index order.
[[nodiscard]] std::vector<std::size_t> SortKeepFirst(const std::vector<std::string>& lines,
                                                     const LineCollator& collator,
                                                     std::vector<std::size_t>* folded = nullptr);

} // namespace catalogue
