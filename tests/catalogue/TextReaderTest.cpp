/*
 * Runs catalogue::SplitLines over a table of whole-file byte strings and compares the lines it
 * returns with the lines expected. One test body serves the whole table: each SplitCase becomes
 * its own test, named after the case, so a failure points at the rule it breaks.
 */
#include "TextReader.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The name ends up in the test's name, so it has to be unique in the table and made of letters,
// digits or underscores.
struct SplitCase {
    const char* name;
    // A std::string and not a C string, so that a case can hold a zero byte; the s suffix on
    // "a\0b\n" keeps all four bytes.
    std::string bytes;
    Lines lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Failures then show the short name instead of a dump of the object, which for
// LongLineHasNoLimit would help nobody.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, YieldsTheLinesOfTheFile) {
    EXPECT_EQ(catalogue::SplitLines(GetParam().bytes), GetParam().lines);
}

using namespace std::string_literals;

// Ctrl+Z ends the file where a line would start, and a dropped CR does not move that start:
// "a\n\r\x1A" "b" gives {"a"}, while "a\x1A" "b" stays one line. Literals are split after \x1A and
// \xBF because a hex escape would swallow following hex digits such as "b" or "1".
INSTANTIATE_TEST_SUITE_P(
    Reader, SplitLinesTest,
    testing::Values(SplitCase{"EmptyFile", "", {}}, SplitCase{"OneLineWithoutEnd", "abc", {"abc"}},
                    SplitCase{"OneLineWithEnd", "abc\n", {"abc"}},
                    SplitCase{"TwoLinesWithAndWithoutFinalEnd", "a\nb", {"a", "b"}},
                    SplitCase{"FinalDoubleLineFeedAddsEmptyLine", "a\nb\n\n", {"a", "b", ""}},
                    SplitCase{"LoneLineFeedIsOneEmptyLine", "\n", {""}},
                    SplitCase{"CrLfReadsAsLf", "a\r\nb\r\n", {"a", "b"}},
                    SplitCase{"CrInsideLineIsDropped", "a\rb\nc", {"ab", "c"}},
                    SplitCase{"CrAloneEndsNoLine", "a\rb", {"ab"}},
                    SplitCase{"CrAfterFinalLfOpensNoLine", "a\n\r", {"a"}},
                    SplitCase{"EmptyLinesInside", "a\n\n\nb", {"a", "", "", "b"}},
                    SplitCase{"CtrlZAtFileStartEndsFile",
                              "\x1A"
                              "abc\ndef",
                              {}},
                    SplitCase{"CtrlZAtLineStartEndsFile",
                              "a\n\x1A"
                              "b\nc\n",
                              {"a"}},
                    SplitCase{"CtrlZAfterCrAtLineStartEndsFile",
                              "a\n\r\x1A"
                              "b",
                              {"a"}},
                    SplitCase{"CtrlZInsideLineIsText",
                              "a\x1A"
                              "b\nc",
                              {"a\x1A"
                               "b",
                               "c"}},
                    SplitCase{"ByteOrderMarkStaysInFirstLine",
                              "\xEF\xBB\xBF"
                              "1@x\n2@y",
                              {"\xEF\xBB\xBF"
                               "1@x",
                               "2@y"}},
                    SplitCase{"WhiteSpaceIsKept", "  a \t\n b", {"  a \t", " b"}},
                    SplitCase{"ZeroByteIsText", "a\0b\n"s, {"a\0b"s}},
                    SplitCase{"LongLineHasNoLimit",
                              std::string(100000, 'x') + "\ny",
                              {std::string(100000, 'x'), "y"}}),
    [](const testing::TestParamInfo<SplitCase>& param) { return std::string(param.param.name); });

} // namespace
