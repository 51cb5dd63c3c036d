// The collator against the golden tables: what Windows' CompareStringA answered a user of each
// Cyrillic locale for the same texts (made by tools/collation-golden, see the README).

#include "Collation.h"
#include "Encoding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

struct Pair {
    int sign;
    std::string a;
    std::string b;
    std::string source; // the table's line, for messages
};

struct List {
    std::string title;
    std::vector<std::vector<std::string>> rows; // classes of equal texts, in ascending order
    std::vector<std::string> sources;
};

struct Golden {
    std::vector<Pair> pairs;
    std::vector<List> lists;
};

// One quoted text of the table at `pos` (at its opening quote): UTF-8 with \\, \" and \xHH
// (exactly two hex digits, one raw byte) escapes. Returns the Windows-1251 bytes and moves `pos`
// past the closing quote.
std::string ReadQuoted(const std::string& line, std::size_t& pos) {
    if (pos >= line.size() || line[pos] != '"') {
        throw std::runtime_error("a quoted text expected: " + line);
    }
    std::string bytes;
    std::string utf8;
    const auto flush = [&] {
        bytes += catalogue::To1251FromUtf8(utf8);
        utf8.clear();
    };
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            flush();
            ++pos;
            return bytes;
        }
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        flush();
        if (pos + 1 < line.size() && line[pos + 1] == 'x' && pos + 3 < line.size()) {
            bytes += static_cast<char>(std::stoi(line.substr(pos + 2, 2), nullptr, 16));
            pos += 3;
        } else if (pos + 1 < line.size()) {
            bytes += line[++pos];
        }
    }
    throw std::runtime_error("an unterminated text: " + line);
}

Golden ReadGolden(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    Golden golden;
    enum class Block { None, Pairs, List } block = Block::None;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.rfind("[pairs] ", 0) == 0) {
            block = Block::Pairs;
        } else if (line.rfind("[list] ", 0) == 0) {
            block = Block::List;
            golden.lists.push_back({line.substr(7), {}, {}});
        } else if (block == Block::Pairs) {
            const std::string signs = "<=>";
            const std::size_t sign = signs.find(line.front());
            std::size_t pos = 2;
            std::string a = ReadQuoted(line, pos);
            ++pos;
            std::string b = ReadQuoted(line, pos);
            if (sign == std::string::npos) {
                throw std::runtime_error("a pair without <, = or >: " + line);
            }
            golden.pairs.push_back({static_cast<int>(sign) - 1, std::move(a), std::move(b), line});
        } else if (block == Block::List) {
            std::vector<std::string> row;
            std::size_t pos = 0;
            row.push_back(ReadQuoted(line, pos));
            while (line.compare(pos, 3, " = ") == 0) {
                pos += 3;
                row.push_back(ReadQuoted(line, pos));
            }
            golden.lists.back().rows.push_back(std::move(row));
            golden.lists.back().sources.push_back(line);
        } else {
            throw std::runtime_error("a line outside any block: " + line);
        }
    }
    return golden;
}

int Sign(int order) {
    return (order > 0) - (order < 0);
}

// A table and the environment locales whose collator must answer as it does. Russian's order is
// also the order of every language that has no table of its own.
struct Table {
    const char* file;
    std::vector<const char*> locales;
};

const Table Tables[] = {
    {"collation-golden.txt", {"ru_RU.UTF-8", "C", "", "en_US.UTF-8", "cs_CZ.UTF-8"}},
    {"collation-golden-uk.txt", {"uk_UA.UTF-8"}},
    {"collation-golden-be.txt", {"be_BY.UTF-8", "be_BY.UTF-8@latin"}},
    {"collation-golden-bg.txt", {"bg_BG.UTF-8"}},
    {"collation-golden-sr.txt", {"sr_RS.UTF-8", "sr_ME.UTF-8", "sr_RS.UTF-8@latin"}},
    {"collation-golden-mk.txt", {"mk_MK.UTF-8"}},
};

void PrintTo(const Table& table, std::ostream* out) {
    *out << table.file;
}

const Golden& GoldenOf(const Table& table) {
    static std::map<std::string, Golden> read;
    const auto found = read.find(table.file);
    if (found != read.end()) {
        return found->second;
    }
    const std::filesystem::path folder = std::filesystem::path(COLLATION_GOLDEN_PATH).parent_path();
    return read.emplace(table.file, ReadGolden((folder / table.file).string())).first->second;
}

class CollationGolden : public testing::TestWithParam<Table> {};

INSTANTIATE_TEST_SUITE_P(Locales, CollationGolden, testing::ValuesIn(Tables),
                         [](const testing::TestParamInfo<Table>& table) {
                             return std::string(table.param.locales.front(), 5);
                         });

TEST_P(CollationGolden, TableCoversWhatMatters) {
    const Golden& golden = GoldenOf(GetParam());
    EXPECT_GE(golden.pairs.size(), 1000u);
    std::size_t texts = 0;
    for (const List& list : golden.lists) {
        for (const auto& row : list.rows) {
            texts += row.size();
        }
    }
    EXPECT_GE(texts, 2000u);
    // every byte a line can hold stands alone in the first list
    ASSERT_FALSE(golden.lists.empty());
    std::vector<bool> seen(256);
    for (const auto& row : golden.lists.front().rows) {
        for (const std::string& text : row) {
            if (text.size() == 1) {
                seen[static_cast<unsigned char>(text[0])] = true;
            }
        }
    }
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(seen[static_cast<std::size_t>(b)], b != '\n' && b != '\r') << "byte " << b;
    }
}

TEST_P(CollationGolden, EveryPairComparesAsOnWindows) {
    for (const char* locale : GetParam().locales) {
        const catalogue::LineCollator collator(locale);
        for (const Pair& pair : GoldenOf(GetParam()).pairs) {
            const int sign = Sign(collator.Compare(pair.a, pair.b));
            EXPECT_EQ(sign, pair.sign) << locale << ": " << pair.source;
            const int keys = Sign(collator.SortKey(pair.a).compare(collator.SortKey(pair.b)));
            EXPECT_EQ(keys, sign) << locale << ", sort keys: " << pair.source;
        }
    }
}

// Each list goes through the loader's sort: its rows in reverse order, so that the sort has work
// to do, and the members of a row in their order, so that the row's first member is the line kept.
TEST_P(CollationGolden, EveryListSortsAndFoldsAsOnWindows) {
    for (const char* locale : GetParam().locales) {
        const catalogue::LineCollator collator(locale);
        for (const List& list : GoldenOf(GetParam()).lists) {
            SCOPED_TRACE(std::string(locale) + ", list: " + list.title);
            std::vector<std::string> lines;
            std::vector<std::size_t> rowOf;
            std::vector<std::size_t> firstOfRow(list.rows.size());
            std::vector<std::size_t> expectedFolded;
            for (std::size_t r = list.rows.size(); r-- > 0;) {
                firstOfRow[r] = lines.size();
                for (const std::string& text : list.rows[r]) {
                    if (lines.size() != firstOfRow[r]) {
                        expectedFolded.push_back(lines.size());
                    }
                    lines.push_back(text);
                    rowOf.push_back(r);
                }
            }
            std::vector<std::size_t> folded;
            const std::vector<std::size_t> kept =
                catalogue::SortKeepFirst(lines, collator, &folded);
            EXPECT_EQ(folded, expectedFolded);
            ASSERT_EQ(kept.size(), list.rows.size());
            for (std::size_t k = 0; k < kept.size(); ++k) {
                EXPECT_EQ(kept[k], firstOfRow[k])
                    << "row " << k + 1 << " should be " << list.sources[k] << ", is "
                    << list.sources[rowOf[kept[k]]];
            }
        }
    }
}

} // namespace
