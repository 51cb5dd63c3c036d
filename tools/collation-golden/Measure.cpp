// Measures the collator against Windows' comparison on a corpus of its own.
//
//   collation-measure corpus FILE [COUNT [SEED [KIND]]]
//       writes COUNT (5000) generated catalogue lines, Windows-1251, one a line, from the random
//       seed SEED; KIND "names" (the default) or "aimed"; or, KIND "two-bytes" or "three-bytes"
//       (COUNT and SEED aside), every line of two bytes, or of three of the delicate bytes
//   collation-measure compare FILE RANKS [LOCALE]
//       reads the corpus and, per line, the rank that collation-oracle gave it, and prints how
//       often the collator for LOCALE (ru_RU.UTF-8 unless given) disagrees
//
// The corpora are made in the spirit of the golden table but not from it. "names": catalogue
// lines of Russian, Ukrainian, Belarusian, Bulgarian, Serbian, Macedonian and Latin names with
// versions, punctuation and symbols, hyphens and dashes, no-break spaces, tabs and soft hyphens,
// case and accent variants, near-repeats and lines that differ only after the name. "aimed":
// short lines whose letters differ only by their accents, with hyphens, apostrophes, dashes,
// control bytes and "l·" anywhere in them, where the order rests on how those weigh against
// each other across the whole line.

#include "Collation.h"
#include "CommandLine.h"
#include "Encoding.h"
#include "Identity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <unicode/uchar.h>
#include <vector>

namespace {

using Text = std::string; // Windows-1251

// Makes the random corpora. All choices draw from the one engine rng_, so in the same program a
// seed and a count give the same lines again. Every draw moves the engine on: adding, removing or
// reordering one changes all the lines after it, and ranks gathered for an earlier corpus then no
// longer fit.
class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // About three lines in ten are a retouched copy of an earlier line, which may itself be a
    // retouched one, so chains of close relatives build up. The first line is always made anew,
    // because there is nothing to retouch yet.
    std::vector<Text> AimedLines(std::size_t count) {
        std::vector<Text> lines;
        while (lines.size() < count) {
            if (Percent() < 30 && !lines.empty()) {
                lines.push_back(Retouched(lines[Below(lines.size())]));
                continue;
            }
            Text line = "1";
            const int fields = 1 + static_cast<int>(Below(3));
            for (int f = 0; f < fields; ++f) {
                line += '@';
                line += AimedField();
            }
            // Empty fields at the end give lines that can differ from a relative only by their
            // trailing separators.
            if (Percent() < 30) {
                line += "@@";
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Of a hundred rolls, 18 repeat an earlier line with a small change, one gives an empty line
    // and 81 a new line. While the list is still empty, a roll below 18 falls through to the
    // second branch, so a corpus can begin with an empty line.
    std::vector<Text> Lines(std::size_t count) {
        std::vector<Text> lines;
        while (lines.size() < count) {
            const int roll = Percent();
            if (roll < 18 && !lines.empty()) {
                lines.push_back(NearRepeat(lines[Below(lines.size())]));
            } else if (roll < 19) {
                lines.emplace_back();
            } else {
                lines.push_back(Line());
            }
        }
        return lines;
    }

  private:
    // Gives 0 to 99, so "Percent() < 30" holds for 30 values of the hundred. Each call is a fresh
    // draw: two tests in a row are independent unless the roll is kept in a variable.
    int Percent() { return static_cast<int>(rng_() % 100); }
    // Gives 0 to n - 1. n must not be zero, since the remainder would be undefined; callers that
    // index a list or a line make sure first that it is not empty.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
    template <std::size_t N> const char* Pick(const char* const (&items)[N]) {
        return items[Below(N)];
    }

    // Builds code, name, folder and description, joined by "@". One roll, kept in `fields`,
    // decides where the line stops: 0 to 3 after the name, 4 to 7 after the folder, 8 to 93 after
    // the description. 94 and 95 add an empty fifth field, and 96 to 99 add two more words as
    // fields.
    Text Line() {
        static const char* const Codes[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A",
                                            "B", "C", "D", "E", "F", "G", "H", "I", "K"};
        static const char* const OddCodes[] = {"a", "J", "x", "", "10", "6 ", "к"};
        Text line = Percent() < 96 ? Pick(Codes) : Pick(OddCodes);
        line += '@';
        line += Name();
        const int fields = Percent();
        if (fields < 4) {
            return line;
        }
        line += '@';
        line += Folder();
        if (fields < 8) {
            return line;
        }
        line += '@';
        line += Description();
        if (fields > 95) {
            for (int extra = 0; extra < 2; ++extra) {
                line += '@';
                line += Word();
            }
        } else if (fields > 93) {
            line += "@";
        }
        return line;
    }

    // Letters that Windows tells apart only by their accents (in some locale), the letters that
    // some locale moves, "l" that ICU would join with a following "·", and "j" and "n" that
    // Serbian joins with "l" and "n" before them.
    static constexpr const char* AccentGroups[][4] = {
        {"е", "ё", "Е", "Ё"}, {"и", "й", "И", "Й"}, {"і", "ї", "І", "Ї"}, {"у", "ў", "У", "Ў"},
        {"г", "ѓ", "ґ", "Г"}, {"к", "ќ", "К", "Ќ"}, {"ь", "ъ", "щ", "Ь"}, {"l", "L", "l", "L"},
        {"a", "A", "a", "A"}, {"т", "ћ", "ђ", "д"}, {"j", "J", "n", "N"}};
    // What may stand between them: the last-level characters, the soft hyphen, the middle dot
    // and, as a control, the space and nothing.
    static constexpr const char* Between[] = {"-",    "'",    "\x96", "\x97", "\x01", "\x1F",
                                              "\x7F", "\xAD", "\xB7", " ",    "--",   "-'"};

    // One to five letters, each followed by a separator in a quarter of the cases, so a field can
    // also end in one. The letters are written in UTF-8 and must be converted, while the
    // separators are already Windows-1251 bytes and go in as they are.
    Text AimedField() {
        Text field;
        const std::size_t letters = 1 + Below(5);
        for (std::size_t k = 0; k < letters; ++k) {
            const auto& group = AccentGroups[Below(std::size(AccentGroups))];
            field += catalogue::To1251FromUtf8(group[Below(4)]);
            if (Percent() < 25) {
                field += Between[Below(std::size(Between))];
            }
        }
        return field;
    }

    // An earlier aimed line with one accent, one separator or one field changed. Characters taken
    // out again and again may leave nothing, which gets a field anew.
    Text Retouched(Text line) {
        // Without this, Below would divide by the zero length of the line.
        if (line.empty()) {
            return "1@" + AimedField();
        }
        // A position of an existing byte, so the insertion below goes before a byte and never at
        // the very end. Any byte can be hit, the leading "1" and the "@" included, so retouched
        // lines need not keep the usual form.
        const std::size_t at = Below(line.size());
        switch (Below(4)) {
        case 0:
            line.insert(at, Between[Below(std::size(Between))]);
            return line;
        case 1:
            line.erase(at, 1);
            return line;
        case 2: {
            // If no "@" is left, rfind gives npos, and npos + 1 wraps round to 0: the kept part is
            // empty and the whole line becomes one new field. With "1@ab@cd" the last separator is
            // at 4, so "1@ab@" is kept and only "cd" is replaced.
            const std::size_t last = line.rfind('@');
            return line.substr(0, last + 1) + AimedField();
        }
        default: {
            const auto& group = AccentGroups[Below(std::size(AccentGroups))];
            line.replace(at, 1, catalogue::To1251FromUtf8(group[Below(4)]));
            return line;
        }
        }
    }

    Text Word() {
        // Pairs such as "Съёмка" and "Съемка" or "Лёд" and "Лед" are here on purpose: they differ
        // only in ё and е, so whole lines can meet that differ in nothing but an accent.
        static const char* const Russian[] = {
            "Программа", "Словарик",   "Калькулятор", "Переводчик", "Плеер",   "Редактор",
            "Шахматы",   "Гонки",      "Тетрис",      "Погода",     "Карта",   "Книга",
            "Учебник",   "Справочник", "Мелодия",     "Соната",     "Вальс",   "Ноктюрн",
            "Этюд",      "Ёжик",       "Ежевика",     "Ёлочка",     "Ель",     "Йога",
            "Иней",      "Щука",       "Эхо",         "Юрист",      "Ящерица", "Объявление",
            "Подъезд",   "Съёмка",     "Съемка",      "Фильм",      "Фото",    "Часы",
            "Цифры",     "Хоккей",     "Шашки",       "Жук",        "Зеркало", "Утилита",
            "Архиватор", "Антивирус",  "Браузер",     "Почта",      "Новости", "Звонок",
            "мобильный", "для",        "и",           "на",         "всё",     "все",
            "Ещё",       "еще",        "Лёд",         "Лед",        "Мёд",     "Мед"};
        static const char* const Ukrainian[] = {"Ґудзик", "Ґанок", "Гуцул",  "Їжачок",   "Ірпінь",
                                                "Єнот",   "Київ",  "Львів",  "П'ятниця", "М'ята",
                                                "Сім'я",  "Пісня", "Дніпро", "Жовтень",  "Щедрик",
                                                "Ґрунт",  "Грунт", "Її",     "Ігор",     "Їхати"};
        // Here too some words come in pairs that differ in one related letter, such as "Ќерка" and
        // "Керка" or "Ѓавол" and "Гавол".
        static const char* const OtherCyrillic[] = {
            "Ђурђевдан", "Љубљана", "Његош",    "Ћирилица", "Џез",   "Ѕвезда", "Ѓорѓи",
            "Ќерамида",  "Ўсход",   "Беларусь", "Ўлада",    "Јован", "Мајка",  "Хајдук",
            "Гайка",     "Ігрышка", "Ўзор",     "Край",     "Ключ",  "Ъгъл",   "Щастие",
            "Ябълка",    "Ѓавол",   "Керка",    "Ќерка",    "Гавол", "Ѕид",    "Зид",
            "Бой",       "Бит",     "Бьют",     "Бъдеще",   "Їжа",   "Іграшка"};
        // "Ljubljana", "Konjic", "LJ", "Nj" and "lJ" bring in the letter pairs that Serbian sorts
        // as one letter, in several mixtures of case.
        static const char* const Latin[] = {
            "Windows",   "Office", "Word",      "Excel",   "Player",   "Media",    "Total",
            "Commander", "Opera",  "Mini",      "Java",    "Game",     "Chess",    "Racing",
            "Snake",     "Zip",    "Tool",      "Manager", "Pro",      "Lite",     "Free",
            "Studio",    "Photo",  "Viewer",    "Editor",  "Reader",   "Music",    "Radio",
            "Mobile",    "Nokia",  "Siemens",   "Sony",    "Ericsson", "Motorola", "Samsung",
            "Symbian",   "Midi",   "Beethoven", "Mozart",  "Bach",     "Chopin",   "Vivaldi",
            "ICQ",       "Jimm",   "Mail",      "e-mail",  "co-op",    "No",       "TM",
            "iPod",      "mp3",    "MP4",       "x64",     "3D",       "2D",       "Tm",
            "Ljubljana", "Konjic", "Ninja",     "LJ",      "Nj",       "lJ"};
        // The shares are 45 in a hundred Russian, 12 Ukrainian, 5 other Cyrillic and 38 Latin. One
        // roll serves all three comparisons, so each limit is the sum of the shares up to it.
        const int roll = Percent();
        const char* word = roll < 45   ? Pick(Russian)
                           : roll < 57 ? Pick(Ukrainian)
                           : roll < 62 ? Pick(OtherCyrillic)
                                       : Pick(Latin);
        // The conversion has to come before the change of case, because Recased takes every byte
        // for one Windows-1251 character.
        return Cased(catalogue::To1251FromUtf8(word));
    }

    Text Cased(Text word) {
        const int roll = Percent();
        if (roll < 8) {
            return Upper(word);
        }
        if (roll < 14) {
            return Lower(word);
        }
        return word;
    }

    // The ICU functions map one character to one character and do not depend on the locale, so a
    // text keeps its length and the result is the same on every machine's settings.
    static Text Upper(const Text& text) { return Recased(text, u_toupper); }
    static Text Lower(const Text& text) { return Recased(text, u_tolower); }

    // Each character in the other case where the code page has that case.
    static Text Recased(Text text, UChar32 (*map)(UChar32)) {
        for (char& c : text) {
            // One byte goes in and its first UTF-16 unit is taken, which is enough because the
            // characters of Windows-1251 all fit in one unit.
            const char16_t other = static_cast<char16_t>(map(catalogue::Utf16From1251({&c, 1})[0]));
            const Text encoded = catalogue::To1251FromUtf8(catalogue::Utf8FromUtf16({&other, 1}));
            // A "?" marks a character that the code page lacks, and the old byte then stays. The
            // micro sign 0xB5 is such a case: its capital is the Greek Mu, which Windows-1251 does
            // not have. A real question mark also ends up here, and is left as it is, which is
            // right since it has no case.
            if (encoded != "?") {
                c = encoded[0];
            }
        }
        return text;
    }

    // Four separators in five are a plain space. The rest come from the list, whose empty string
    // runs two words together and whose soft hyphen and control byte join them with something that
    // is hardly seen.
    Text Separator() {
        static const char* const Rare[] = {"\xA0", "\t", "-", " - ",  " \x96 ", " \x97 ", "\x97",
                                           "'",    "",   "_", "\xAD", "  ",     "\x96",   ", ",
                                           ": ",   "/",  ".", " & ",  " + ",    "\x01",   "\xB7"};
        return Percent() < 80 ? Text(" ") : Text(Pick(Rare));
    }

    Text Decoration() {
        // The literals split in two, such as " \xB9" and "5", are one item each. Written in one
        // piece, the hex escape would swallow the digit after it as a part of its own number.
        static const char* const Items[] = {" 1.0",
                                            " v2.5",
                                            " 2007",
                                            " XP",
                                            "-2",
                                            " II",
                                            " 10",
                                            " 9",
                                            "\x99",
                                            " TM",
                                            "\xAE",
                                            " (R)",
                                            "\xA9",
                                            " (C)",
                                            " \xB9 5",
                                            " No 5",
                                            " No.5",
                                            " \xB9"
                                            "5",
                                            " #5",
                                            " 5%",
                                            " 5 %",
                                            " $",
                                            " \x88",
                                            "\xB0",
                                            " \xB5",
                                            " \xA7 3",
                                            "+",
                                            "&",
                                            "\x85",
                                            "...",
                                            "!",
                                            "?",
                                            ":",
                                            ",",
                                            " (beta)",
                                            " [new]",
                                            " {x}",
                                            " <1>",
                                            "=",
                                            "\xB1",
                                            "~",
                                            "^",
                                            "_",
                                            "*",
                                            "/",
                                            "\\",
                                            "|",
                                            "\xA6",
                                            "\xA4",
                                            "\xAC",
                                            "\xB7",
                                            "\x95",
                                            "\x86",
                                            "\x87",
                                            "\x89",
                                            "\x8B"
                                            "1\x9B",
                                            " \x98",
                                            "\x7F",
                                            ".",
                                            "..",
                                            " ...",
                                            " \x85",
                                            "'s",
                                            "\x92"
                                            "s"};
        return Items[Below(std::size(Items))];
    }

    Text Quoted(const Text& text) {
        static const char* const Quotes[][2] = {
            {"\"", "\""}, {"\xAB", "\xBB"}, {"\x93", "\x94"}, {"\x84", "\x93"},
            {"'", "'"},   {"\x91", "\x92"}, {"(", ")"},       {"[", "]"}};
        const auto& q = Quotes[Below(std::size(Quotes))];
        return q[0] + text + q[1];
    }

    Text Name() {
        Text name = Word();
        // The second roll is drawn only if the first is 40 or more. That gives one word in 40
        // names of a hundred, two words in 42 (0.6 × 0.7) and three in 18 (0.6 × 0.3).
        const int words = Percent() < 40 ? 0 : Percent() < 70 ? 1 : 2;
        for (int w = 0; w < words; ++w) {
            name += Separator() + Word();
        }
        if (Percent() < 35) {
            name += Decoration();
        }
        // Quoting comes after the decoration above, so a version or sign at the end stands inside
        // the quotes. The leading decoration below comes last and stays outside them, so such a
        // name starts with a symbol or a number rather than a quote.
        if (Percent() < 8) {
            name = Quoted(name);
        }
        if (Percent() < 3) {
            name = Decoration() + " " + name;
        }
        return name;
    }

    // Six in a hundred are empty. The others are a word, in three cases of ten with a number from
    // 0 to 29 joined to it, and in one of twenty with a subfolder after a backslash.
    Text Folder() {
        if (Percent() < 6) {
            return {};
        }
        Text folder = Percent() < 70 ? catalogue::To1251FromUtf8(Pick(FolderWords)) : Word();
        if (Percent() < 30) {
            folder += std::to_string(Below(30));
        }
        if (Percent() < 5) {
            folder += '\\';
            folder += Word();
        }
        return folder;
    }

    Text Description() {
        Text text;
        const int words = 1 + static_cast<int>(Below(7));
        for (int w = 0; w < words; ++w) {
            text += (w == 0 ? "" : Separator()) + Word();
        }
        if (Percent() < 20) {
            text += Decoration();
        }
        // The empty description is chosen last, after the words have been drawn, so the engine
        // moves on just as if the text had been used.
        return Percent() < 5 ? Text{} : text;
    }

    // An earlier line with one small change, often one that Windows folds or keeps apart.
    Text NearRepeat(Text line) {
        // Only eleven of the twelve values have a case; the twelfth returns the line as it is, so
        // exact repeats occur. More of them come from the replacements that find nothing to
        // replace, and these repeats are what the folding of equal lines is tested with.
        switch (Below(12)) {
        case 0:
            return Upper(line);
        case 1:
            return Lower(line);
        case 2:
            return Replace(line, "\xE5", "\xB8"); // е to ё
        case 3:
            return Replace(line, " ", "\xA0");
        case 4:
            return Replace(line, "...", "\x85");
        case 5:
            return Replace(line, " ", "-");
        case 6:
            return line + "@" + Word();
        case 7: {
            // An empty earlier line has no "@" and becomes "@". Otherwise all up to the last
            // separator stays and what follows it gets a new description, so the two lines part
            // only in their last field.
            const std::size_t last = line.rfind('@');
            return last == Text::npos ? line + "@" : line.substr(0, last + 1) + Description();
        }
        case 8:
            return Replace(line, "\xA9", "(C)");
        case 9:
            return Replace(line, "\xE3", "\xB4"); // г to ґ
        case 10:
            return Replace(line, " ", "\xAD");
        default:
            return line;
        }
    }

    // Changes only the first match, so the new line differs from the old in one place even if the
    // text occurs several times. Without a match the text comes back unchanged.
    static Text Replace(Text text, const Text& from, const Text& to) {
        const std::size_t at = text.find(from);
        if (at != Text::npos) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    static constexpr const char* FolderWords[] = {"Soft",   "Game", "Games",  "Player", "Tools",
                                                  "Музыка", "Игры", "Книги",  "Java",   "Midi",
                                                  "Data",   "Фото", "Разное", "Misc",   "Office"};
    std::mt19937 rng_;
};

// Every byte a line can hold: all but the line ends.
std::vector<char> LineBytes() {
    // The counter is an int because a byte could never reach 256 and the loop would not end. 254
    // bytes remain, so the two-byte corpus has 254 × 254 = 64,516 lines. A line end inside a line
    // would split it in the file, and the ranks would no longer match line by line.
    std::vector<char> bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\n' && b != '\r') {
            bytes.push_back(static_cast<char>(b));
        }
    }
    return bytes;
}

// The bytes whose order is most delicate: letters that some locale moves, joins or tells apart
// only by an accent, the last level's characters, the ignored ones, spaces, "·" and its
// neighbours, the field separator, digits, "№", "™" and the letters they stand after.
std::vector<char> DelicateBytes() {
    // The letters are written in UTF-8 for legibility and become one byte each. There are 29 of
    // them; with the 19 bytes below and the zero byte that makes 49, and so 49 × 49 × 49 = 117,649
    // lines of three. One more byte here adds thousands of lines, and the pairs to compare grow
    // with the square of that.
    const Text letters = catalogue::To1251FromUtf8("alLjJnNeEoTMёЁеийіїуўгѓґкќьъщ");
    std::vector<char> bytes(letters.begin(), letters.end());
    for (const char c : std::string_view("-'\x96\x97\x01\x1F\x7F\xAD \xA0\t\xB7.\x85@12\xB9\x99")) {
        bytes.push_back(c);
    }
    // Added by itself, because a string_view made from a literal ends at the first zero byte.
    bytes.push_back('\0');
    return bytes;
}

// Every line of `length` bytes out of `bytes`.
std::vector<Text> EveryLineOf(const std::vector<char>& bytes, std::size_t length) {
    // Starts from one empty line, and each round replaces the list by every line with every byte
    // added. From "a" and "b" the first round gives "a", "b" and the second "aa", "ab", "ba",
    // "bb". A length of 0 leaves the single empty line.
    std::vector<Text> lines{Text()};
    for (std::size_t k = 0; k < length; ++k) {
        std::vector<Text> longer;
        longer.reserve(lines.size() * bytes.size());
        for (const Text& line : lines) {
            for (const char c : bytes) {
                longer.push_back(line + c);
            }
        }
        lines = std::move(longer);
    }
    return lines;
}

// Reads a file in binary mode, so bytes such as a carriage return reach the lines unchanged. Empty
// lines count, since position alone ties a line to its rank; the line end that closes the file
// adds no further line. A file that cannot be opened ends the whole program with status 1, so
// callers have no error to handle.
std::vector<Text> ReadLines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "collation-measure: cannot read " << path << '\n';
        std::exit(1);
    }
    std::vector<Text> lines;
    for (Text line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Makes a line fit to print: characters are converted to UTF-8 one by one, and those that would be
// invisible or would disturb the output appear as their byte, a tab as \x09 and a no-break space
// as \xA0. 0x98 is among them because Windows-1251 gives it no character.
std::string Shown(const Text& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x98 || b == 0xA0 || b == 0xAD) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", b);
            out += escape;
        } else {
            out += catalogue::Utf8From1251(Text(1, c));
        }
    }
    return out;
}

// A kind of pair that the corpus does not contain gives 0 instead of a division of zero by zero,
// which would print as "nan".
double Percent(std::size_t part, std::size_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// Looks at each middle dot in turn, not just the first: in "a·l·" the first follows an "a" and
// only the second counts. A dot at the very start has no byte before it and is passed over.
bool HasMiddleDotAfterL(const Text& line) {
    for (std::size_t at = line.find('\xB7'); at != Text::npos; at = line.find('\xB7', at + 1)) {
        if (at > 0 && (line[at - 1] == 'l' || line[at - 1] == 'L')) {
            return true;
        }
    }
    return false;
}

// The hyphen, the apostrophe, the en and em dash and the control bytes other than the tab and
// the line ends (which weigh as spaces).
bool HasLastLevelCharacter(const Text& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        // A plain char may be signed, and the dashes 0x96 and 0x97 would then be negative and
        // match nothing. The zero byte is left out by the lower limit of 0x01, and the vertical
        // tab and form feed are left out along with the tab.
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x01 && b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' &&
                b != '\r') ||
               b == 0x7F || b == '\'' || b == '-' || b == 0x96 || b == 0x97;
    });
}

// Gives every line a rank from our own sort and compares these with the Windows ranks in two ways:
// first which lines are folded into an earlier equal one, then the order of every pair. Equal
// ranks stand for lines that count as equal. The Windows ranks must run from 0 without gaps and
// stay below the number of lines, because they are used as indexes and the highest one gives the
// number of distinct lines.
int Compare(const char* corpusPath, const char* ranksPath, const char* locale) {
    const std::vector<Text> lines = ReadLines(corpusPath);
    std::vector<long> windows;
    for (const Text& rank : ReadLines(ranksPath)) {
        // Reading stops at the first character that is no digit, so a carriage return left at the
        // end of a rank does no harm.
        windows.push_back(std::atol(rank.c_str()));
    }
    if (lines.empty()) {
        std::cerr << "collation-measure: " << corpusPath << " has no line\n";
        return 1;
    }
    // Lines and ranks are matched by position alone, so unequal numbers mean that the two files do
    // not belong together. The loops below also index both lists with the same number.
    if (windows.size() != lines.size()) {
        std::cerr << "collation-measure: " << lines.size() << " lines but " << windows.size()
                  << " ranks\n";
        return 1;
    }

    // Our ranks, from the loader's own sort: the classes of the kept lines in order, each folded
    // line in the class of the kept line whose sort key it shares.
    const catalogue::LineCollator collator(locale);
    // One key per line, at the same index as the line. They are kept because the search below
    // compares many of them again and again.
    std::vector<std::string> keys;
    for (const Text& line : lines) {
        keys.push_back(collator.SortKey(line));
    }
    std::vector<std::size_t> folded;
    const std::vector<std::size_t> kept = catalogue::SortKeepFirst(lines, collator, &folded);
    // For the lines "B", "A", "B" the kept indexes in sorted order are 1 and 0, and index 2 is
    // folded. The kept lines get the ranks 0 for "A" and 1 for "B", the folded one takes the 1 of
    // its equal, and `ours` ends as 1, 0, 1. Every line has to be in one of the two lists, since a
    // -1 left over could not serve as an index later.
    std::vector<long> ours(lines.size(), -1);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        ours[kept[k]] = static_cast<long>(k);
    }
    for (const std::size_t i : folded) {
        // A binary search works because `kept` is in the order of the keys. It compares indexes
        // through their keys, so the folded line's own index can be the value looked for.
        const auto it =
            std::lower_bound(kept.begin(), kept.end(), i,
                             [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        // lower_bound gives the first kept line whose key is not smaller, which need not be an
        // equal one, so equality is tested separately. A miss means that the sort folded a line
        // whose key differs from all those kept, and no rank could then be given.
        if (it == kept.end() || keys[*it] != keys[i]) {
            std::cerr << "collation-measure: a folded line has no kept line of its key\n";
            return 1;
        }
        ours[i] = ours[*it];
    }

    // Walks the corpus in file order: the first line of a rank counts as kept, every later one as
    // folded. With Windows ranks 0, 1, 0 and ours 0, 1, 2, the third line is folded by Windows and
    // kept here, so keptFoldedByWindows becomes 1.
    std::size_t foldedKeptByWindows = 0;
    std::size_t keptFoldedByWindows = 0;
    std::vector<bool> windowsSeen(lines.size());
    std::vector<bool> oursSeen(lines.size());
    int examples = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool windowsFolds = windowsSeen[static_cast<std::size_t>(windows[i])];
        const bool weFold = oursSeen[static_cast<std::size_t>(ours[i])];
        // Marked only after both questions above are answered; marked earlier, every line would
        // look like a repeat of itself.
        windowsSeen[static_cast<std::size_t>(windows[i])] = true;
        oursSeen[static_cast<std::size_t>(ours[i])] = true;
        if (weFold != windowsFolds) {
            (weFold ? foldedKeptByWindows : keptFoldedByWindows) += 1;
            // The counter goes on rising after the printing stops, and the pair loop below shares
            // it with a limit of 40. After 25 lines folded differently, 20 have been shown, and up
            // to 15 inverted pairs can still follow.
            if (examples++ < 20) {
                std::cout << (weFold ? "folded here, kept by Windows: "
                                     : "kept here, folded by Windows: ")
                          << Shown(lines[i]) << '\n';
            }
        }
    }

    // The two kinds of line whose order rests on what Windows does and ICU alone does not: "l·"
    // (a letter and a symbol, no Catalan letter) and the last level's characters (weighed after
    // every accent of the line). A pair is of a kind when either of its lines is.
    std::vector<bool> hasDot(lines.size());
    // Both properties are worked out once per line here, since the loop over the pairs asks for
    // them again for each partner.
    std::vector<bool> hasLast(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        hasDot[i] = HasMiddleDotAfterL(lines[i]);
        hasLast[i] = HasLastLevelCharacter(lines[i]);
    }
    std::size_t pairs = 0;
    std::size_t inverted = 0;
    std::size_t dotPairs = 0;
    std::size_t dotInverted = 0;
    std::size_t lastPairs = 0;
    std::size_t lastInverted = 0;
    // Each pair is taken once, with i before j. The work grows with the square of the corpus:
    // 5,000 lines make 12,497,500 pairs, and the 117,649 lines of three bytes nearly seven
    // thousand million.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const long w = windows[i] - windows[j];
            const long o = ours[i] - ours[j];
            // A pair that either side holds to be equal has no order to compare. Where only one
            // side does, the fold counts above have dealt with it.
            if (w == 0 || o == 0) {
                continue;
            }
            ++pairs;
            // A pair can be of both kinds at once and is then counted in both, so the two partial
            // figures do not add up to a share of the total.
            const bool dot = hasDot[i] || hasDot[j];
            const bool last = hasLast[i] || hasLast[j];
            dotPairs += dot ? 1 : 0;
            lastPairs += last ? 1 : 0;
            // Only the signs matter, not how far apart the ranks are. Windows ranks 3 and 5 with
            // ours 4 and 2 give w = -2 and o = 2: inverted. With ours 10 and 20 the order agrees,
            // so numbers shifted by folds elsewhere do not count as errors.
            if ((w < 0) != (o < 0)) {
                ++inverted;
                dotInverted += dot ? 1 : 0;
                lastInverted += last ? 1 : 0;
                if (examples++ < 40) {
                    const bool windowsFirst = w < 0;
                    std::cout << "inverted: Windows puts " << Shown(lines[windowsFirst ? i : j])
                              << "  before  " << Shown(lines[windowsFirst ? j : i]) << '\n';
                }
            }
        }
    }

    std::printf("corpus: %zu lines, %zu distinct for Windows, %zu kept here (locale %s)\n",
                lines.size(),
                static_cast<std::size_t>(*std::max_element(windows.begin(), windows.end()) + 1),
                kept.size(), locale);
    std::printf("lines folded here that Windows keeps: %zu\n", foldedKeptByWindows);
    std::printf("lines kept here that Windows folds: %zu\n", keptFoldedByWindows);
    std::printf("pairs inverted: %zu of %zu (%.5f %%)\n", inverted, pairs,
                Percent(inverted, pairs));
    std::printf("pairs with l· or L· inverted: %zu of %zu (%.5f %%)\n", dotInverted, dotPairs,
                Percent(dotInverted, dotPairs));
    std::printf("pairs with a hyphen, apostrophe, dash or control byte inverted: %zu of %zu "
                "(%.5f %%)\n",
                lastInverted, lastPairs, Percent(lastInverted, lastPairs));
    return foldedKeptByWindows == 0 && keptFoldedByWindows == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    constexpr std::string_view name = "collation-measure";
    constexpr std::string_view usage =
        "Usage: collation-measure corpus FILE [COUNT [SEED [names|aimed|two-bytes|three-bytes]]]\n"
        "       collation-measure compare FILE RANKS [LOCALE]\n"
        "corpus writes COUNT (5000) generated catalogue lines, Windows-1251, into FILE: names as\n"
        "collections have them, or lines aimed at hyphens, dashes and accents; or every line of\n"
        "two bytes, or of three of the bytes whose order is most delicate. compare sorts and\n"
        "folds FILE's lines with the browser's collator for LOCALE (ru_RU.UTF-8) and measures the\n"
        "order against RANKS, the ranks Windows gave them (collation-oracle).\n"
        "\n"
        "Options:\n"
        "  -h, --help     Shows this help and ends.\n"
        "  -v, --version  Shows the program's name and version and ends.\n"
        "  --             Ends the options, for a FILE whose name starts with \"-\".\n"
        "\n"
        "Exit status: 0 written or the same order, 1 otherwise, 2 bad usage.\n";
    // No list of further options is passed: this program is steered by its arguments alone, the
    // first of which is the mode.
    const toolcli::CommandLine line = toolcli::Read(argc, argv, name, identity::Version, usage);
    if (line.endStatus >= 0) {
        return line.endStatus;
    }
    const std::vector<std::string>& args = line.arguments;
    const std::string mode = args.empty() ? "" : args[0];
    // The mode word counts as an argument, so 2 to 5 of them stand for FILE alone up to FILE,
    // COUNT, SEED and KIND. Each optional one needs those before it, so even the two exhaustive
    // kinds, which use neither COUNT nor SEED, have to be given both.
    if (mode == "corpus" && args.size() >= 2 && args.size() <= 5) {
        // Text that is no number reads as 0 and gives an empty corpus for "names" and "aimed";
        // Compare later turns such a file down.
        const std::size_t count =
            args.size() >= 3 ? std::strtoul(args[2].c_str(), nullptr, 10) : 5000;
        // The default seed is fixed rather than drawn from the clock, so a run without SEED makes
        // the same corpus each time and its ranks can be used again.
        const auto seed = args.size() >= 4
                              ? static_cast<unsigned>(std::strtoul(args[3].c_str(), nullptr, 10))
                              : 20240611u;
        const std::string kind = args.size() == 5 ? args[4] : "names";
        std::vector<Text> lines;
        Generator generator(seed);
        if (kind == "names") {
            lines = generator.Lines(count);
        } else if (kind == "aimed") {
            lines = generator.AimedLines(count);
        } else if (kind == "two-bytes") {
            lines = EveryLineOf(LineBytes(), 2);
        } else if (kind == "three-bytes") {
            lines = EveryLineOf(DelicateBytes(), 3);
        } else {
            return toolcli::BadUsage(name, "KIND is names, aimed, two-bytes or three-bytes");
        }
        // Opened only after KIND has been recognised, because opening empties an existing file; a
        // mistyped KIND leaves it as it was. Binary mode keeps the line end a single byte on
        // Windows too, so no carriage return becomes part of a line.
        std::ofstream out(args[1], std::ios::binary);
        for (const Text& text : lines) {
            out << text << '\n';
        }
        return out ? 0 : 1;
    }
    if (mode == "compare" && (args.size() == 3 || args.size() == 4)) {
        return Compare(args[1].c_str(), args[2].c_str(),
                       args.size() == 4 ? args[3].c_str() : "ru_RU.UTF-8");
    }
    // Reached with no mode, an unknown one, or a known one with too few or too many arguments.
    return toolcli::BadUsage(name, "corpus FILE or compare FILE RANKS is needed");
}
