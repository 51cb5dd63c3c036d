#include "Collation.h"

#include "Encoding.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::Cp;

TEST(Encoding, DecodesCyrillicLettersAndPunctuation) {
    EXPECT_EQ(catalogue::Utf8From1251("\xC0\xE1\xE2 \xA8\xB8 \x88 \xB9"), "Абв Ёё € №");
    EXPECT_EQ(catalogue::Utf16From1251("\xDF"
                                       "z"),
              u"Яz");
}

TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(catalogue::To1251FromUtf8(catalogue::Utf8From1251(byte)), byte) << "byte " << b;
        EXPECT_EQ(catalogue::Utf16From1251(byte).size(), 1u) << "byte " << b;
    }
}

TEST(Encoding, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(catalogue::To1251FromUtf8("a中b😀c"), "a?b?c");
}

struct LocaleIdCase {
    const char* name;
    const char* icu;
};

TEST(Collation, EnvironmentNamesBecomeIcuLocales) {
    const LocaleIdCase cases[] = {
        {"ru_RU.UTF-8", "ru_RU"},
        {"ru_RU.CP1251", "ru_RU"},
        {"ru", "ru"},
        {"de_DE@euro", "de_DE"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
    };
    for (const LocaleIdCase& c : cases) {
        EXPECT_EQ(catalogue::IcuLocaleId(c.name), c.icu) << c.name;
    }
}

struct EnvCase {
    std::optional<std::string> lcAll;
    std::optional<std::string> lcCollate;
    std::optional<std::string> lang;
    std::string chosen;
};

TEST(Collation, LocaleComesFromLcAllThenLcCollateThenLang) {
    const EnvCase cases[] = {
        {"ru_RU.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"},
        {std::nullopt, "de_DE.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {"", "", "en_US.UTF-8", "en_US.UTF-8"},
        {std::nullopt, std::nullopt, "ru_RU.UTF-8", "ru_RU.UTF-8"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {"C", std::nullopt, "ru_RU.UTF-8", "C"},
    };
    for (const EnvCase& c : cases) {
        const testsupport::ScopedEnv all("LC_ALL", c.lcAll);
        const testsupport::ScopedEnv collate("LC_COLLATE", c.lcCollate);
        const testsupport::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(catalogue::CollationLocaleName(), c.chosen);
    }
}

struct OrderCase {
    const char* locale;
    const char* a; // UTF-8 in the source, compared as Windows-1251
    const char* b;
    int sign;
};

// Windows' own order is in the golden table (CollationGoldenTest); these are the rules that hold
// whatever the locale, and what the locale decides.
TEST(Collation, OrdersByLocaleIgnoringCase) {
    const OrderCase cases[] = {
        {"C", "Zebra", "Альфа", -1},           // Latin before Cyrillic in every locale,
        {"ru_RU.UTF-8", "Zebra", "Альфа", -1}, // as on Windows (CLDR's "ru" puts Cyrillic first)
        {"C", "apple", "Banana", -1},          // not byte order: "B" < "a" in bytes
        {"C", "abc", "ABC", 0},
        {"ru_RU.UTF-8", "ёлка", "ЁЛКА", 0},
        {"ru_RU.UTF-8", "Данные", "ДАННЫЕ", 0},
        {"ru_RU.UTF-8", "дом", "ёж", -1}, // not byte order: "ё" is 0xB8, "д" 0xE4
        {"C", "", "0", -1},
        {"C", "1@a", "1@b", -1},
        {"C", "1@b", "10@a", -1}, // "@" sorts before digits and letters
        {"POSIX", "и", "й", -1},  // differences other than case still count
        // the locale's own letters: Ukrainian "ї" is a letter after "і", elsewhere a variant of it
        {"ru_RU.UTF-8", "Їжак", "Ірпінь", -1},
        {"uk_UA.UTF-8", "Ірпінь", "Їжак", -1},
        {"uk_UA.UTF-8", "Їжак", "ЇЖАК", 0},
        // every language without an order of its own gets Russian's: no Czech letter "ch"
        {"C", "chata", "hrad", -1},
        {"cs_CZ.UTF-8", "chata", "hrad", -1},
        // Belarusian, Serbian and Macedonian "й" is a variant of "и"; Russian's a letter after "і"
        {"ru_RU.UTF-8", "йа", "ия", 1},
        {"be_BY.UTF-8", "йа", "ия", -1},
        {"sr_RS.UTF-8@latin", "йа", "ия", -1},
        {"mk_MK.UTF-8", "йа", "ия", -1},
        // Serbian Latin "lj" and "nj" are letters after "l" and "n"; "lJ" is two letters
        {"sr_RS.UTF-8", "lka", "lja", -1},
        {"sr_RS.UTF-8", "lja", "LJA", 0},
        {"sr_RS.UTF-8", "lJa", "lka", -1},
        {"sr_RS.UTF-8", "nz", "Nj", -1},
        {"ru_RU.UTF-8", "lja", "lka", -1},
        // Windows' settings whatever a locale's rules bring: accents weigh from the start of the
        // line (Canadian French weighs them from the end), Latin before Cyrillic, digits one by one
        {"fr_CA.UTF-8", "её", "ёе", -1},
        {"ja_JP.UTF-8", "Zebra", "Альфа", -1},
        {"ja_JP.UTF-8", "10", "9", -1},
    };
    for (const OrderCase& c : cases) {
        const catalogue::LineCollator collator(c.locale);
        const int order = collator.Compare(Cp(c.a), Cp(c.b));
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.locale << ": " << c.a << " vs " << c.b;
        const int keyOrder = collator.SortKey(Cp(c.a)).compare(collator.SortKey(Cp(c.b)));
        EXPECT_EQ((keyOrder > 0) - (keyOrder < 0), c.sign) << "sort keys of " << c.a << ", " << c.b;
    }
}

TEST(Collation, RootAndRussianLocales) {
    EXPECT_EQ(catalogue::LineCollator("C").Locale(), "");
    EXPECT_EQ(catalogue::LineCollator("ru_RU.UTF-8").Locale(), "ru_RU");
    const testsupport::ScopedEnv all("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(catalogue::LineCollator::FromEnvironment().Locale(), "ru_RU");
}

struct WindowsLocaleCase {
    const char* name;
    unsigned lcid;
};

// The user's language chooses among the Windows locales of the code page, whatever the country,
// codeset or script; any other language, and no locale at all, gets Russian's order.
TEST(Collation, LanguageChoosesTheWindowsLocale) {
    const WindowsLocaleCase cases[] = {
        {"ru_RU.UTF-8", 0x419},
        {"ru_UA.UTF-8", 0x419},
        {"uk_UA.UTF-8", 0x422},
        {"uk", 0x422},
        {"be_BY.UTF-8", 0x423},
        {"be_BY@latin", 0x423},
        {"bg_BG.CP1251", 0x402},
        {"sr_RS.UTF-8", 0xC1A},
        {"sr_RS@latin", 0xC1A},
        {"sr_ME", 0xC1A},
        {"mk_MK.UTF-8", 0x42F},
        {"C", 0x419},
        {"", 0x419},
        {"POSIX", 0x419},
        {"en_US.UTF-8", 0x419},
        {"kk_KZ.UTF-8", 0x419},
        {"ukr", 0x419},
        {"u", 0x419},
    };
    for (const WindowsLocaleCase& c : cases) {
        EXPECT_EQ(catalogue::LineCollator(c.name).WindowsLcid(), c.lcid) << c.name;
    }
}

TEST(Collation, SortKeepsTheFirstOfEqualLines) {
    const std::vector<std::string> lines = {"b", "B", "a", "", "A", "", "c", "b"};
    std::vector<std::size_t> folded;
    const std::vector<std::size_t> kept =
        catalogue::SortKeepFirst(lines, catalogue::LineCollator("C"), &folded);
    EXPECT_EQ(kept, (std::vector<std::size_t>{3, 2, 0, 6}));
    EXPECT_EQ(folded, (std::vector<std::size_t>{1, 4, 5, 7}));
}

// The plain way to sort and fold: a stable sort that collates on every comparison, then the
// first of each run of equal lines. Returns the kept lines and the folded ones, as SortKeepFirst.
std::pair<std::vector<std::size_t>, std::vector<std::size_t>>
CollatingEveryComparison(const std::vector<std::string>& lines,
                         const catalogue::LineCollator& collator) {
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.Compare(lines[a], lines[b]) < 0;
    });
    std::vector<std::size_t> folded;
    std::vector<std::size_t> kept;
    for (const std::size_t i : order) {
        if (!kept.empty() && collator.Compare(lines[kept.back()], lines[i]) == 0) {
            folded.push_back(i);
        } else {
            kept.push_back(i);
        }
    }
    std::sort(folded.begin(), folded.end());
    return {kept, folded};
}

// Lines with long common beginnings, in both cases and both alphabets, against the plain way.
TEST(Collation, SortKeepFirstAgreesWithCollatingEveryComparison) {
    const char* const heads[] = {"6@Microsoft Office ",
                                 "6@MICROSOFT OFFICE ",
                                 "6@Программа для ",
                                 "6@ПРОГРАММА ДЛЯ ",
                                 "6@",
                                 ""};
    // Hyphens and apostrophes weigh after everything else, also in lines whose other levels
    // are short enough to be whole in the leading bytes.
    const char* const tails[] = {
        "Word@w@d", "word@W@D", "Excel@e@d", "Редактор@r@d",  "редактор@R@D",
        "",         "-",        "Wo-rd@w@d", "Word-@w@d",     "WORD'",
        "Ёж@w@d",   "Е-ж@w@d",  "ё'",        "Word@w@d@extra"};
    std::vector<std::string> lines;
    for (int round = 0; round < 3; ++round) {
        for (const char* head : heads) {
            for (const char* tail : tails) {
                lines.push_back(Cp(std::string(head) + tail + (round == 2 ? "!" : "")));
            }
        }
    }
    for (const char* locale : {"C", "ru_RU.UTF-8", "uk_UA.UTF-8", "sr_RS.UTF-8"}) {
        const catalogue::LineCollator collator(locale);
        const auto [expectedKept, expectedFolded] = CollatingEveryComparison(lines, collator);
        std::vector<std::size_t> folded;
        EXPECT_EQ(catalogue::SortKeepFirst(lines, collator, &folded), expectedKept) << locale;
        EXPECT_EQ(folded, expectedFolded) << locale;
        EXPECT_GT(expectedFolded.size(), lines.size() / 3) << "the cases must include equal lines";
    }
}

// Short lines of every kind of byte, each alone and before each other: the order of the first
// level read from the bytes where the collator allows it, from ICU's sort keys otherwise.
TEST(Collation, SortKeepFirstOfShortLinesAgreesWithCollatingEveryComparison) {
    std::vector<std::string> lines;
    for (int a = 0; a < 256; ++a) {
        lines.emplace_back(1, static_cast<char>(a));
        for (int b = 1; b < 256; b += 5) {
            lines.push_back({static_cast<char>(a), static_cast<char>(b)});
        }
    }
    for (const char* locale : {"ru_RU.UTF-8", "uk_UA.UTF-8", "be_BY.UTF-8", "bg_BG.UTF-8",
                               "sr_RS.UTF-8", "mk_MK.UTF-8"}) {
        const catalogue::LineCollator collator(locale);
        const auto [expectedKept, expectedFolded] = CollatingEveryComparison(lines, collator);
        std::vector<std::size_t> folded;
        EXPECT_EQ(catalogue::SortKeepFirst(lines, collator, &folded), expectedKept) << locale;
        EXPECT_EQ(folded, expectedFolded) << locale;
    }
}

// Two lines whose leading bytes tie, in either reading order: the pair that the sort settles by
// one comparison, whether they are equal (the same bytes too), in order or the other way round.
TEST(Collation, SortKeepFirstOrdersTwoLinesThatTieAsCollatingDoes) {
    const char* const tails[] = {"Word@w@d",  "WORD@W@D",  "word@w@d", "Word@w@d@extra",
                                 "Wo-rd@w@d", "Word-@w@d", "Word'",    "Ёж",
                                 "ёж",        "Еж",        "Е-ж",      "Excel",
                                 ""};
    for (const char* locale : {"ru_RU.UTF-8", "sr_RS.UTF-8"}) {
        const catalogue::LineCollator collator(locale);
        for (const char* secondHead : {"6@Программа для ", "6@ПРОГРАММА ДЛЯ "}) {
            for (const char* first : tails) {
                for (const char* second : tails) {
                    const std::vector<std::string> lines = {
                        Cp(std::string("6@Программа для ") + first),
                        Cp(std::string(secondHead) + second)};
                    const int order = collator.Compare(lines[0], lines[1]);
                    const std::vector<std::size_t> kept = order < 0 ? std::vector<std::size_t>{0, 1}
                                                          : order == 0
                                                              ? std::vector<std::size_t>{0}
                                                              : std::vector<std::size_t>{1, 0};
                    std::vector<std::size_t> folded;
                    EXPECT_EQ(catalogue::SortKeepFirst(lines, collator, &folded), kept)
                        << locale << ": " << first << " against " << secondHead << second;
                    EXPECT_EQ(folded,
                              order == 0 ? std::vector<std::size_t>{1} : std::vector<std::size_t>{})
                        << locale << ": " << first << " against " << secondHead << second;
                }
            }
        }
    }
}

} // namespace
