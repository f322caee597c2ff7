// Every field label that the code spells in a string literal ("AA15:IDMT", "ST:KKOD") with the
// prefix of a declared table names a field or a key of that table: a misspelt label fails here,
// not when its window runs. The sources are read from the tree; build folders and tests/ folders
// are left out (tests declare tables of their own and spell wrong labels on purpose).
#include "data/application_tables.h"
#include "runtime/values/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A string literal of a source: its text as written (escapes left as they are), its line, and
// whether a "+" follows it (the literal is the stem of a label completed at run time, "AKT:D" + i).
struct Literal {
    std::string text;
    int line = 0;
    bool stem = false;
};

// The string literals of C++ source, comments and character literals passed over.
std::vector<Literal> literalsOf(std::string_view s)
{
    std::vector<Literal> out;
    int line = 1;
    std::size_t i = 0;
    const auto skipSpace = [&](std::size_t j) {
        while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])))
            ++j;
        return j;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string_view::npos)
                break;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end + 2;
            line += int(std::count(s.begin() + std::ptrdiff_t(i), s.begin() + std::ptrdiff_t(stop), '\n'));
            i = stop;
        } else if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            const std::size_t open = s.find('(', i + 2);
            const std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
            const std::size_t end = s.find(close, open);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end + close.size();
            Literal l{std::string(s.substr(open + 1, end - open - 1)), line, false};
            line += int(std::count(s.begin() + std::ptrdiff_t(i), s.begin() + std::ptrdiff_t(stop), '\n'));
            i = stop;
            const std::size_t next = skipSpace(i);
            l.stem = next < s.size() && s[next] == '+';
            out.push_back(std::move(l));
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n')
                j += s[j] == '\\' ? 2 : 1;
            if (c == '"') {
                const std::size_t next = skipSpace(j + 1);
                out.push_back(
                    {std::string(s.substr(i + 1, j - i - 1)), line, next < s.size() && s[next] == '+'});
            }
            i = j + 1;
        } else if ((std::isalnum(static_cast<unsigned char>(c)) || c == '_') && i + 1 < s.size() &&
                   s[i + 1] == '\'' && std::isxdigit(static_cast<unsigned char>(c))) {
            i += 2; // a digit separator (1'000), no character literal
        } else {
            ++i;
        }
    }
    return out;
}

std::string upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A literal that is a label as a whole: "PREFIX:NAME", the name of letters (Cyrillic look-alikes
// included), digits and underscores. The prefix, or empty when the literal is no label.
std::string labelPrefix(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size())
        return {};
    const auto word = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
    if (!(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return {};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != colon && (!word(static_cast<unsigned char>(text[i])) || (i < colon && text[i] & 0x80)))
            return {};
    return upper(text.substr(0, colon));
}

// The names a label may end in without a declared field behind it: the whole record, as formulas
// and report jobs name it, and the library's blobs, which are kept beside their tables.
bool runTimeName(std::string_view label)
{
    const std::string u = upper(label);
    const std::size_t colon = u.find(':');
    return u.substr(colon + 1) == "RECORD" || u == "ZOBJ:BOBJ" || u == "ZSQ:BOBJ" || u == "ZSQ:FIELDS";
}

// Declared tables by their prefix (upper case, without the colon).
std::map<std::string, std::vector<const rt::TableDescription*>> tablesByPrefix()
{
    std::map<std::string, std::vector<const rt::TableDescription*>> by;
    for (const auto* tables : {&data::applicationTables(), &data::libraryTables()})
        for (const rt::TableDescription& t : *tables)
            by[upper(t.prefix)].push_back(&t);
    return by;
}

bool names(const rt::TableDescription& t, const std::string& label, bool stem)
{
    if (!stem)
        return t.fieldIndex(label) >= 0 || t.keyIndex(label) >= 0;
    const std::string start = upper(label);
    const auto begins = [&](const std::string& l) { return upper(l).rfind(start, 0) == 0; };
    return std::any_of(t.fields.begin(), t.fields.end(), [&](const auto& f) { return begins(f.label); }) ||
           std::any_of(t.keys.begin(), t.keys.end(), [&](const auto& k) { return begins(k.label); });
}

// "file:line: label" of every literal label with a declared prefix that names nothing of its table.
std::vector<std::string> wrongLabels(const std::string& file, std::string_view source)
{
    static const auto prefixes = tablesByPrefix();
    std::vector<std::string> wrong;
    for (const Literal& l : literalsOf(source)) {
        const std::string prefix = labelPrefix(l.text);
        const auto tables = prefixes.find(prefix);
        if (prefix.empty() || tables == prefixes.end() || runTimeName(l.text))
            continue;
        if (std::none_of(tables->second.begin(), tables->second.end(),
                         [&](const rt::TableDescription* t) { return names(*t, l.text, l.stem); }))
            wrong.push_back(file + ":" + rt::numberText(std::int64_t(l.line)) + ": " + l.text +
                            (l.stem ? " + ..." : ""));
    }
    return wrong;
}

struct ScanCase {
    const char* name;
    const char* source;
    std::vector<std::string> wrong;
};

class FieldLabelScan : public testing::TestWithParam<ScanCase> {};

TEST_P(FieldLabelScan, FindsTheLabelsThatNameNothing)
{
    EXPECT_EQ(wrongLabels("f.cpp", GetParam().source), GetParam().wrong);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FieldLabelScan,
    testing::Values(ScanCase{"Field", R"(t.setText("AA15:IDMT", x);)", {}},
                    ScanCase{"KeyAndOtherCase", R"(keyOf(t, "AA15:KIDMT"); f("aa15:idmt");)", {}},
                    ScanCase{"Misspelt", "a;\nb(\"AA15:IDTM\");", {"f.cpp:2: AA15:IDTM"}},
                    ScanCase{"PrefixOfAnotherTable", R"(f("ST:NAME", "ST:NAMEX");)", {"f.cpp:1: ST:NAMEX"}},
                    ScanCase{"CyrillicLetter", R"(f("AA15:СPO", "AA15:CPO");)", {"f.cpp:1: AA15:CPO"}},
                    ScanCase{"Stem", R"(f("AOC3:DOL" + n, "AOC3:DOLX" + n);)", {"f.cpp:1: AOC3:DOLX + ..."}},
                    ScanCase{"RunTimeNames", R"(f("AA15:RECORD", "ZOBJ:BOBJ");)", {}},
                    ScanCase{"NoDeclaredPrefix", R"(f("NOSUCH:X", "?AA15:X", "AA15:X Y", "12:30");)", {}},
                    ScanCase{"CommentsAndCharacters",
                             "// \"AA15:X1\"\n/* \"AA15:X2\"\n */ c = '\"'; n = 1'000; f(\"AA15:X3\");",
                             {"f.cpp:3: AA15:X3"}},
                    ScanCase{"RawString",
                             "f(R\"x(AA15:X4)x\");\nf(\"AA15:X5\");",
                             {"f.cpp:1: AA15:X4", "f.cpp:2: AA15:X5"}},
                    ScanCase{"EscapedQuote", R"(f("a\"b", "AA15:X6");)", {"f.cpp:1: AA15:X6"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tree's own sources: every C++ file but those of build folders and tests/ folders, and the
// expression benchmark, which binds a table of its own under the prefix AA15.
TEST(FieldLabels, EveryLabelInTheCodeNamesADeclaredField)
{
    const fs::path root = YARVEN_SOURCE_DIR;
    const std::set<std::string> ownFixtures = {"bench/expressions_bench.cpp"};
    std::vector<std::string> wrong;
    int files = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name == "tests" || name.rfind("build", 0) == 0 || name.front() == '.')
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        const std::string relative = it->path().lexically_relative(root).generic_string();
        if ((ext != ".cpp" && ext != ".h") || ownFixtures.count(relative))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), {}};
        ++files;
        for (std::string& w : wrongLabels(relative, source))
            wrong.push_back(std::move(w));
    }
    EXPECT_GT(files, 500);
    std::ostringstream list;
    for (const std::string& w : wrong)
        list << w << "\n";
    EXPECT_TRUE(wrong.empty()) << "labels that name no declared field:\n" << list.str();
}

} // namespace
