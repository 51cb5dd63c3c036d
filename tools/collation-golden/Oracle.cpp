// A Windows console program (built with mingw-w64, run under Wine or on Windows) that asks
// CompareStringA(LCID, NORM_IGNORECASE), the comparison collections were sorted with on Windows
// (with the user's own locale), how it orders and folds catalogue texts.
//
//   collation-oracle golden LCID       writes the golden table of the collation tests (UTF-8)
//   collation-oracle ranks LCID FILE   reads FILE's lines (Windows-1251) and writes, for each line
//                                      in turn, the rank of its line in the sorted-and-folded
//                                      list: lines that compare equal share one rank
//
// LCID is the locale in hexadecimal (419 Russian, 422 Ukrainian, C1A Serbian Cyrillic, ...); its
// ANSI code page must be 1251, and the user's locale must be of its language (wine-run.sh).
//
// This source is compiled with -fexec-charset=CP1251: its narrow string literals are the bytes
// a collection holds.

#include "CommandLine.h"
#include "Identity.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace {

using Text = std::string; // Windows-1251 bytes

// The locale asked, as a user of it would have it.
LCID Locale = LOCALE_USER_DEFAULT;

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "collation-oracle: %s\n", why);
    std::exit(1);
}

// -1, 0 or 1 as `a` sorts before, equal to or after `b`.
int Compare(const Text& a, const Text& b) {
    const int result = CompareStringA(Locale, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                      b.data(), static_cast<int>(b.size()));
    if (result == 0) {
        Fail("CompareStringA failed");
    }
    return result - CSTR_EQUAL;
}

Text Upper(const Text& text) {
    if (text.empty()) {
        return text;
    }
    Text out(text.size(), '\0');
    const int n = LCMapStringA(Locale, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                               out.data(), static_cast<int>(out.size()));
    if (n != static_cast<int>(text.size())) {
        Fail("LCMapStringA failed");
    }
    return out;
}

Text Capitalised(const Text& text) {
    return Upper(text.substr(0, 1)) + text.substr(1);
}

// The bytes a catalogue line can hold: everything but the line ends.
std::vector<Text> LineBytes() {
    std::vector<Text> bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n' && b != '\r') {
            bytes.emplace_back(1, static_cast<char>(b));
        }
    }
    return bytes;
}

// The loader's way: each text goes into a list held in ascending order, at the first entry that
// does not compare below it; a text equal to an entry joins that entry's class. Classes keep
// their members in input order, so the first member is the line the loader keeps.
std::vector<std::vector<std::size_t>> SortAndFold(const std::vector<Text>& texts) {
    std::vector<std::vector<std::size_t>> classes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::size_t low = 0;
        std::size_t high = classes.size();
        while (low < high) {
            const std::size_t mid = (low + high) / 2;
            if (Compare(texts[classes[mid].front()], texts[i]) < 0) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        if (low < classes.size() && Compare(texts[classes[low].front()], texts[i]) == 0) {
            classes[low].push_back(i);
        } else {
            classes.insert(classes.begin() + static_cast<std::ptrdiff_t>(low), {i});
        }
    }
    for (std::size_t k = 1; k < classes.size(); ++k) {
        if (Compare(texts[classes[k - 1].front()], texts[classes[k].front()]) >= 0) {
            Fail("the comparison is not a consistent order");
        }
    }
    return classes;
}

// A text as the table writes it: UTF-8 in double quotes; backslash, quote and the bytes that
// would be invisible or ambiguous (controls, the undefined 0x98, NBSP, soft hyphen) as escapes.
std::string Quoted(const Text& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b == 0x7F || b == 0x98 || b == 0xA0 || b == 0xAD) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else if (b < 0x80) {
            out += c;
        } else {
            wchar_t wide[2] = {};
            char utf8[8] = {};
            MultiByteToWideChar(1251, 0, &c, 1, wide, 2);
            const int n =
                WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr);
            out.append(utf8, static_cast<std::size_t>(n));
        }
    }
    return out + "\"";
}

void WritePairs(const char* title, const std::vector<std::pair<Text, Text>>& pairs) {
    std::printf("\n[pairs] %s\n", title);
    for (const auto& [a, b] : pairs) {
        const int order = Compare(a, b);
        std::printf("%c %s %s\n", "<=>"[order + 1], Quoted(a).c_str(), Quoted(b).c_str());
    }
}

void WriteList(const char* title, const std::vector<Text>& texts) {
    std::printf("\n[list] %s\n", title);
    for (const std::vector<std::size_t>& members : SortAndFold(texts)) {
        std::string row;
        for (const std::size_t i : members) {
            row += (row.empty() ? "" : " = ") + Quoted(texts[i]);
        }
        std::printf("%s\n", row.c_str());
    }
}

// Each word as written, capitalised and in capitals.
std::vector<Text> WithCaseVariants(const std::vector<Text>& words) {
    std::vector<Text> out;
    for (const Text& word : words) {
        out.push_back(word);
    }
    for (const Text& word : words) {
        out.push_back(Capitalised(word));
        out.push_back(Upper(word));
    }
    return out;
}

std::vector<Text> Around(const Text& before, const Text& after) {
    std::vector<Text> out{before + after};
    for (const Text& byte : LineBytes()) {
        out.push_back(before + byte + after);
    }
    return out;
}

void WriteGolden() {
    const std::vector<Text> bytes = LineBytes();

    std::vector<Text> alone{""};
    alone.insert(alone.end(), bytes.begin(), bytes.end());
    WriteList("every byte alone", alone);
    WriteList("every byte between Cyrillic letters", Around("а", "б"));
    WriteList("every byte between Latin letters", Around("a", "b"));
    WriteList("every byte before a name", Around("", "Ян"));
    WriteList("every byte after a name", Around("Ян", ""));
    WriteList("every byte before the field separator", Around("6@Ян", "@f@d"));

    // Neighbours by byte value: alone, then followed by letters that decide when the two bytes
    // weigh the same at the first level.
    std::vector<std::pair<Text, Text>> neighbours;
    for (std::size_t k = 0; k + 1 < bytes.size(); ++k) {
        const Text& b = bytes[k];
        const Text& c = bytes[k + 1];
        neighbours.emplace_back(b, c);
        neighbours.emplace_back(b + "я", c + "а");
        neighbours.emplace_back("а" + b + "я", "а" + c + "а");
        neighbours.emplace_back("z" + b, "z" + c + "a");
    }
    WritePairs("every byte against its neighbours", neighbours);

    WriteList(
        "Russian words",
        WithCaseVariants(
            {"ёж",      "еж",      "ель",    "ёлка",   "елка",  "ежик", "ёжик",  "йод",   "иод",
             "иволга",  "йогурт",  "объём",  "объем",  "обьем", "шарф", "щука",  "ящик",  "яблоко",
             "эхо",     "юла",     "юг",     "аист",   "бег",   "всё",  "все",   "вес",   "весь",
             "ёмкость", "емкость", "жёлтый", "желтый", "зебра", "игра", "игры",  "игра2", "игр",
             "ключ",    "лён",     "лен",    "мёд",    "мед",   "ночь", "озеро", "пёс",   "пес",
             "рыба",    "съезд",   "сьезд",  "тётя",   "тетя",  "утро", "фильм", "хлеб",  "цирк",
             "чай",     "ъ",       "ы",      "ь",      "щи"}));
    WriteList(
        "Ukrainian words",
        WithCaseVariants({"ґанок", "ганок",  "гава",    "ґава",    "ґудзик", "гудок", "єнот",
                          "єва",   "ера",    "есе",     "ємність", "іній",   "іван",  "їжак",
                          "ігри",  "йти",    "їсти",    "иній",    "п'ять",  "пять",  "п’ять",
                          "м'ята", "мята",   "під'їзд", "підїзд",  "сім'я",  "сімя",  "київ",
                          "кий",   "кіт",    "кит",     "кйот",    "хліб",   "чай",   "щастя",
                          "юшка",  "яблуко", "ящірка",  "дзвін",   "джміль", "ґрунт", "грунт"}));
    WriteList("Belarusian words",
              WithCaseVariants({"ў",        "ўдзел", "удзел",  "воўк",  "воук",  "вовк",
                                "і",        "ён",    "ен",     "сям'я", "сямя",  "дзьмуць",
                                "беларусь", "горад", "шчасце", "ўсё",   "усе",   "ява",
                                "іней",     "ёлка",  "елка",   "мова",  "ўвага", "увага"}));
    WriteList(
        "Serbian words",
        WithCaseVariants({"ђак",   "ђорђе",  "дан",   "дзак", "џем",   "џеп",   "дјак",  "љубав",
                          "лубав", "лјубав", "њива",  "нива", "нјива", "ћерка", "церка", "тјерка",
                          "јелен", "елен",   "један", "ено",  "ѕид",   "зид",   "ћуп",   "куп",
                          "ђуре",  "шума",   "чаша",  "жаба", "ујак",  "уjак"}));
    WriteList("Bulgarian words",
              WithCaseVariants({"ъгъл", "щастие", "юнак", "ябълка", "ьо", "шапка", "щъркел", "ъ",
                                "път", "пят", "пьо", "йод", "щъка", "сърце", "съвет", "жълт",
                                "жълъд", "ябълки"}));
    WriteList("Macedonian words",
              WithCaseVariants({"ѓавол", "гавол", "ќерка", "керка", "ѕвезда", "звезда", "ѕид",
                                "ѓердан", "гердан", "ќеј", "кеј", "љубов", "њива", "џамија",
                                "дамија", "јаже", "ѓ", "ќ"}));
    // Serbian joins Latin "lj" and "nj" (in any case but "lJ" and "nJ") into letters of their own.
    WriteList("Latin lj and nj",
              {"lj",     "Lj",   "LJ",      "lJ",     "l",     "lz",    "lzz",       "lja",
               "lka",    "ljz",  "lza",     "lJa",    "ll",    "m",     "nj",        "Nj",
               "NJ",     "nJ",   "n",       "nz",     "nja",   "nka",   "№",         "№1",
               "o",      "l'j",  "l-j",     "l\xADj", "lj-",   "l j",   "lj·",       "l·j",
               "dz",     "Dz",   "DZ",      "dza",    "dy",    "e",     "Ljubljana", "LJUBLJANA",
               "Konjic", "konj", "Kon-jic", "ninja",  "Ninja", "NINJA", "nJa"});
    WriteList("every letter of the code page before each vowel", [] {
        std::vector<Text> out;
        for (int b = 0xC0; b <= 0xFF; ++b) {
            for (const char* vowel : {"а", "я", "a"}) {
                out.push_back(Text(1, static_cast<char>(b)) + vowel);
            }
        }
        for (const char* letter :
             {"ђ", "ѓ", "љ", "њ", "ќ", "ћ", "џ", "ў", "ј", "ґ", "ё", "є", "ѕ", "і", "ї"}) {
            for (const char* vowel : {"а", "я", "a"}) {
                out.push_back(letter + Text(vowel));
                out.push_back(Upper(letter) + Text(vowel));
            }
        }
        return out;
    }());

    WriteList("digits and Latin",
              WithCaseVariants(
                  {"0",        "00",        "1",          "01",         "1a",        "10",
                   "100",      "2",         "9",          "a",          "a1",        "a10",
                   "a2",       "b",         "ab",         "z",          "zz",        "file1",
                   "file10",   "file2",     "zebra",      "apple",      "альфа",     "№",
                   "№1",       "no1",       "no",         "n1",         "nz",        "na",
                   "™",        "tm",        "tu",         "tz",         "тм",        "µ",
                   "mu",       "m",         "x64",        "x-64",       "x 64",      "directx 9",
                   "directx9", "windows 7", "windows 10", "windows xp", "word 2003", "word-2003",
                   "iso 9001", "mp3",       "mp3 player", "mp3-player", "1c",        "1с",
                   "3d",       "3d max",    "3ds max",    "7-zip",      "7zip",      "7 zip"}));
    WriteList(
        "punctuation and symbols",
        {"...",    "…",      ".",      "..",       "....",   "…a",     "...a",   ".a",     "a…",
         "a...",   "a.",     "a. ",    "a .",      "a.b",    "a..b",   "a...b",  "a…b",    "a. b",
         "a,b",    "a, b",   "a(b)",   "a (b)",    "a [b]",  "a{b}",   "a/b",    "a\\b",   "a|b",
         "a:b",    "a;b",    "a!b",    "a?b",      "a\"b\"", "a«b»",   "a“b”",   "a„b“",   "a‘b’",
         "a'b'",   "a`b`",   "a#1",    "a№1",      "a No1",  "a №1",   "a $5",   "a 5$",   "a €5",
         "a 5%",   "a 5‰",   "a & b",  "a + b",    "a = b",  "a < b",  "a > b",  "a ± b",  "a ~ b",
         "a ^ b",  "a_b",    "a*b",    "a@b",      "a • b",  "a · b",  "a §1",   "a ¶",    "a ©",
         "a (c)",  "a ®",    "a (r)",  "a™",       "a tm",   "a°",     "a ¬",    "a ¤",    "a ¦",
         "a †",    "a ‡",    "a ‹b›",  "\"Игра\"", "«Игра»", "“Игра”", "„Игра“", "'Игра'", "Игра",
         "(Игра)", "[Игра]", "{Игра}", "<Игра>",   "!Игра",  "?Игра",  "#Игра",  "$Игра",  "%Игра",
         "&Игра",  "*Игра",  "+Игра",  "=Игра",    "@Игра",  "_Игра",  "~Игра",  "^Игра",  "|Игра",
         "/Игра",  "\\Игра", ":Игра",  ";Игра",    ",Игра",  ".Игра",  "µИгра",  "§Игра",  "©Игра",
         "°Игра",  "•Игра",  "…Игра",  "№Игра",    "™Игра",  "€Игра"});
    WriteList("spaces, no-break space, soft hyphen and tab", {"a b",
                                                              "a\xA0"
                                                              "b",
                                                              "a\tb",
                                                              "ab",
                                                              "a\xAD"
                                                              "b",
                                                              "a  b",
                                                              "a \xA0"
                                                              "b",
                                                              "a\xA0 b",
                                                              "a\t\tb",
                                                              "a \tb",
                                                              "a\t b",
                                                              "ab ",
                                                              "ab\xA0",
                                                              "ab\t",
                                                              " ab",
                                                              "\xA0"
                                                              "ab",
                                                              "\tab",
                                                              "\xAD"
                                                              "ab",
                                                              "a\xAD\xAD"
                                                              "b",
                                                              "a\xAD-b",
                                                              "a-\xAD"
                                                              "b",
                                                              "a\xAD"
                                                              "c",
                                                              "a c",
                                                              "a\xA0"
                                                              "c",
                                                              "a\tc",
                                                              "a\x0B b",
                                                              "a\x0C b",
                                                              " ",
                                                              "\xA0",
                                                              "\t",
                                                              "\xAD",
                                                              "  ",
                                                              "",
                                                              "Игра 2",
                                                              "Игра\xA0"
                                                              "2",
                                                              "Игра\t2",
                                                              "Игра2",
                                                              "Игра\xAD"
                                                              "2",
                                                              "Игра  2",
                                                              "Игра 10",
                                                              "Игра\xA0"
                                                              "10"});
    WriteList("hyphen, apostrophe, dashes and control bytes", {"ab",
                                                               "a-b",
                                                               "ab-",
                                                               "-ab",
                                                               "a--b",
                                                               "a-b-c",
                                                               "abc",
                                                               "a-bc",
                                                               "ab-c",
                                                               "a'b",
                                                               "a’b",
                                                               "a–b",
                                                               "a—b",
                                                               "a\x01"
                                                               "b",
                                                               "a\x7F"
                                                               "b",
                                                               "a\x1F"
                                                               "b",
                                                               "-",
                                                               "--",
                                                               "'",
                                                               "–",
                                                               "—",
                                                               "a b",
                                                               "a- b",
                                                               "a -b",
                                                               "a - b",
                                                               "a – b",
                                                               "a — b",
                                                               "a-",
                                                               "a'",
                                                               "co-op",
                                                               "coop",
                                                               "co op",
                                                               "cop",
                                                               "e-mail",
                                                               "email",
                                                               "e mail",
                                                               "кто-то",
                                                               "ктото",
                                                               "кто то",
                                                               "кто-либо",
                                                               "ростов-на-дону",
                                                               "ростов на дону",
                                                               "ростовнадону",
                                                               "п'ять",
                                                               "пять",
                                                               "ё-ж",
                                                               "е-ж",
                                                               "ёж",
                                                               "еж",
                                                               "е-ёж",
                                                               "ё-еж",
                                                               "-ёж",
                                                               "ёж-",
                                                               "a-\x01"
                                                               "b",
                                                               "a\x01-b",
                                                               "a'-b",
                                                               "a-'b",
                                                               "a–-b",
                                                               "a-–b",
                                                               "x-y",
                                                               "x–y",
                                                               "x—y",
                                                               "x'y",
                                                               "xy",
                                                               "x y",
                                                               "x-y-z",
                                                               "x–y–z",
                                                               "x y z",
                                                               "xyz",
                                                               "x-yz",
                                                               "xy-z"});
    // Windows weighs these only after every accent of the whole line, wherever they stand.
    WriteList("hyphen, apostrophe, dashes and control bytes against accents", [] {
        std::vector<Text> out;
        const char* const accented[][2] = {{"е", "ё"}, {"у", "ў"}, {"і", "ї"},
                                           {"г", "ѓ"}, {"к", "ќ"}, {"и", "й"}};
        for (const auto& [plain, accent] : accented) {
            for (const Text first : {plain, accent}) {
                for (const Text second : {plain, accent}) {
                    out.push_back(first + second);
                    for (std::size_t at = 0; at <= 2; ++at) {
                        out.push_back(Text(first + second).insert(at, "-"));
                    }
                    out.push_back(first + "'" + second);
                }
            }
        }
        for (const char* special : {"-", "'", "–", "—", "\x01", "\x1F", "\x7F", "--", "-'"}) {
            for (const char* text : {"е%sё", "ё%sе", "%sёе", "её%s", "1@%sе@@", "1@е@@%sё"}) {
                char line[32];
                std::snprintf(line, sizeof line, text, special);
                out.emplace_back(line);
            }
        }
        for (const char* text :
             {"1@-е@@",     "1@ё@@",       "1@е@@",      "1@-ё@@",     "1@Ко-ко@@Е", "1@Коко@@Ё",
              "1@Ко-ко@@Ё", "1@Коко@@Е",   "1@Ко'ко@Ё@", "1@Ко—ко@@е", "під'ізд",    "підїзд",
              "під'їзд",    "підізд",      "під-ізд",    "пі'д'ізд",   "1@a-b@@ё",   "1@ab@@е-",
              "1@ab@@ё",    "1@a\x01b@ё@", "1@ab@е@\x7F"}) {
            out.emplace_back(text);
        }
        return out;
    }());
    // ICU's root reads "l·" as one Catalan letter; Windows reads a letter and a symbol.
    WriteList("the middle dot after l and L", {"l·a",
                                               "la",
                                               "l.a",
                                               "l a",
                                               "l…a",
                                               "l•a",
                                               "L·a",
                                               "La",
                                               "L·A",
                                               "l·",
                                               "l",
                                               "L·",
                                               "·",
                                               "al·",
                                               "al",
                                               "al·b",
                                               "alb",
                                               "al.b",
                                               "l·l",
                                               "ll",
                                               "l··a",
                                               "x·a",
                                               "xa",
                                               "1@l·a@@",
                                               "1@la@@",
                                               "1@L·a@@",
                                               "1@l·@@",
                                               "1@l@@",
                                               "Total·Commander",
                                               "Total…Commander",
                                               "Total Commander",
                                               "TotalCommander",
                                               "Total.Commander"});
    WriteList("empty fields",
              {"",        "1",        "1@",          "1@@",    "1@@@",   "1@a",
               "1@a@",    "1@a@@",    "1@@a",        "1@@@a",  "1@a@b",  "1@a@b@c",
               "1@A@B@C", "1@a@b@c@", "1@a@b@c@d@e", "1@a@@c", "1@@b@c", "1@@@c",
               "@",       "@@",       "@a",          "a@",     "A@",     "a",
               "1@ ",     "1@ @",     "1@-",         "1@-@",   "1@\xA0", "1@\t",
               "K",       "K@",       "K@@",         "k@",     "10@",    "1 @",
               "6@@@",    "6@@f@d",   "6@@@d",       "6@a@@",  "6@a@f@", "6@a@f@d"});
    WriteList("whole lines that differ after the name",
              WithCaseVariants({"6@Игра@Game@Описание",
                                "6@Игра@Game@Описание 2",
                                "6@Игра@Game2@Описание",
                                "6@Игра@Game@",
                                "6@Игра@@Описание",
                                "6@Игра@Game@Описание@extra",
                                "6@Игра@Game@Описание@",
                                "6@Игра 2@Game@Описание",
                                "6@Игра-2@Game@Описание",
                                "6@Игра2@Game@Описание",
                                "6@Игра@Game 2@Описание",
                                "6@Игра@Game-2@Описание",
                                "6@Игра @Game@Описание",
                                "6@Игра\xA0@Game@Описание",
                                "6@Игры@Game@Описание",
                                "6@Игр@Game@Описание",
                                "6@Игра@Game@Описание — новое",
                                "6@Игра@Game@Описание - новое",
                                "6@Игра@Game@Описание – новое",
                                "6@Игра@Game@Описание...",
                                "6@Игра@Game@Описание…",
                                "6@Игра@Game@Описание №1",
                                "6@Игра@Game@Описание No1",
                                "6@Игра@Game@Описание™",
                                "6@Игра@Game@Описание TM",
                                "6@Игра@Game\\x@Описание",
                                "6@Игра@Game/x@Описание",
                                "6@Игра@Game@Опис'ание",
                                "6@Игра@Game@Опи\xADсание",
                                "6@Игра@Game@Описание\t",
                                "7@Игра@Game@Описание",
                                "A@Игра@Game@Описание",
                                "6@Игра@Gаme@Описание",
                                "6@Игра@game@описание",
                                "6@Game@Игра@Описание",
                                "6@Игра@Game@Описание@x@y@z"}));
}

void WriteRanks(const char* file) {
    FILE* in = std::fopen(file, "rb");
    if (in == nullptr) {
        Fail("cannot open the input");
    }
    std::vector<Text> lines;
    Text line;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    std::fclose(in);

    const std::vector<std::vector<std::size_t>> classes = SortAndFold(lines);
    std::vector<std::size_t> rank(lines.size());
    for (std::size_t k = 0; k < classes.size(); ++k) {
        for (const std::size_t i : classes[k]) {
            rank[i] = k;
        }
    }
    for (const std::size_t r : rank) {
        std::printf("%zu\n", r);
    }
}

const char* WineVersion() {
    using Getter = const char*(CDECL*)();
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto get = ntdll != nullptr ? reinterpret_cast<Getter>(reinterpret_cast<void*>(
                                            GetProcAddress(ntdll, "wine_get_version")))
                                      : nullptr;
    return get != nullptr ? get() : nullptr;
}

// The locale named by `hex`, when it is one of code page 1251 and the user's locale is of its
// language: the comparison is then the one such a user's programs made.
LCID ParseLocale(const char* hex) {
    char* end = nullptr;
    const auto lcid = static_cast<LCID>(std::strtoul(hex, &end, 16));
    if (end == hex || *end != '\0' || !IsValidLocale(lcid, LCID_INSTALLED)) {
        Fail("no such locale");
    }
    DWORD codePage = 0;
    if (GetLocaleInfoA(lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                       reinterpret_cast<char*>(&codePage), sizeof codePage / sizeof(TCHAR)) == 0 ||
        codePage != 1251) {
        Fail("the locale's ANSI code page is not 1251");
    }
    if (PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) !=
        PRIMARYLANGID(LANGIDFROMLCID(lcid))) {
        Fail("the user's locale is of another language: run it through wine-run.sh");
    }
    return lcid;
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    constexpr std::string_view name = "collation-oracle";
    constexpr std::string_view usage =
        "Usage: collation-oracle golden LCID | collation-oracle ranks LCID FILE\n"
        "Asks CompareStringA(LCID, NORM_IGNORECASE) how it orders and folds catalogue texts:\n"
        "golden writes the golden table of the collation tests, ranks writes the rank of each\n"
        "of FILE's lines (Windows-1251). LCID is hexadecimal (419 for Russian). Run it under\n"
        "wine-run.sh as a user of that locale.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Shows this help and ends.\n"
        "  -v, --version  Shows the program's name and version and ends.\n"
        "  --             Ends the options, for a FILE whose name starts with \"-\".\n"
        "\n"
        "Exit status: 0 written, 1 failed, 2 bad usage.\n";
    const toolcli::CommandLine line = toolcli::Read(argc, argv, name, identity::Version, usage);
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    if (GetACP() != 1251) {
        Fail("the ANSI code page is not 1251: run it with a Cyrillic user locale (wine-run.sh)");
    }
    const std::vector<std::string>& args = line.arguments;
    const std::string mode = args.empty() ? "" : args[0];
    if (mode == "golden" && args.size() == 2) {
        Locale = ParseLocale(args[1].c_str());
        const char* wine = WineVersion();
        std::printf(
            "# How CompareStringA(LCID, NORM_IGNORECASE) orders and folds catalogue texts:\n"
            "# locale %04lX (the user's %04lX), ANSI code page %u, %s%s.\n"
            "# Made by tools/collation-golden; do not edit.\n"
            "# [pairs]: <, = or > and the two texts. [list]: the texts sorted and folded,\n"
            "# one class of equal texts a row in ascending order, members in input order.\n",
            static_cast<unsigned long>(Locale), static_cast<unsigned long>(GetUserDefaultLCID()),
            GetACP(), wine != nullptr ? "Wine " : "Windows", wine != nullptr ? wine : "");
        WriteGolden();
        return 0;
    }
    if (mode == "ranks" && args.size() == 3) {
        Locale = ParseLocale(args[1].c_str());
        WriteRanks(args[2].c_str());
        return 0;
    }
    return toolcli::BadUsage(name, "golden LCID or ranks LCID FILE is needed");
}
