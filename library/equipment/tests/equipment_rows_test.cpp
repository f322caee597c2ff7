// The device rows of the hospital equipment tree as tables of records: the row's text, colours and
// icon, and which filter check boxes let a device or a component through.
#include "library/equipment/equipment_rows.h"

#include "data/application_tables.h"
#include "data/tables/AA15.h"
#include "runtime/data/record_buffer.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lib {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Makes an AA15 record from label and text pairs. Pairs are set in order, so a later pair for the
// same field would win, and a label the table does not take fails the test with that label while
// the record is still returned.
rt::Record device(const Values& values)
{
    rt::Record r(data::tableOf(AA15::table));
    // The cases name only the fields they turn on, so the other fields must start out cleared.
    r.clear();
    for (const auto& [field, value] : values)
        EXPECT_TRUE(r.setText(field, value)) << field;
    return r;
}

// One expected row text; `what` names the case in a failure message.
struct TextCase {
    const char* what;
    Values record;
    const char* text;
};

// A status suffix goes before the accounting suffixes: the first case also has PINV 0, yet shows
// its status and no quantity.
TEST(EquipmentRows, TheTextOfADeviceEndsWithTheFirstSuffixThatApplies)
{
    // Both values end in a blank on purpose: the expected texts have exactly two blanks after the
    // name and three after the model, so the row text must drop the stored ones.
    const Values named = {{"AA15:NAMEMT", "Дефибриллятор "}, {"AA15:MODEL", "ДКИ-Н-10 "}};
    // Works on a copy, so that no case sees the fields another one added.
    auto with = [&named](Values more) {
        Values v = named;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // Without a model its place stays empty but both gaps remain, which gives the five blanks (2 +
    // 3) after "Шприцы".
    const TextCase cases[] = {
        {"status 1", with({{"AA15:PR1", "1"}, {"AA15:PINV", "0"}}),
         "Дефибриллятор  ДКИ-Н-10   (Нет в наличии)"},
        {"status 2", with({{"AA15:PR1", "2"}}), "Дефибриллятор  ДКИ-Н-10   (Заявлено)"},
        {"status 3", with({{"AA15:PR1", "3"}}), "Дефибриллятор  ДКИ-Н-10   (Заявка подтверждена)"},
        {"a set", with({{"AA15:PR1", "9"}}), "Дефибриллятор  ДКИ-Н-10   (Группа/Набор/Комплект)"},
        {"group accounting", with({{"AA15:PINV", "0"}, {"AA15:KOL", "12"}}),
         "Дефибриллятор  ДКИ-Н-10   [Кол-во:12]"},
        {"status 0 counts as none", with({{"AA15:PR1", "0"}, {"AA15:PINV", "0"}, {"AA15:KOL", "3"}}),
         "Дефибриллятор  ДКИ-Н-10   [Кол-во:3]"},
        {"individual, a fixed asset",
         with({{"AA15:PINV", "1"}, {"AA15:OKOF", "14331"}, {"AA15:INVN", "101 "}}),
         "Дефибриллятор  ДКИ-Н-10   [ Инв.  101 ]"},
        {"individual, no fixed asset", with({{"AA15:PINV", "1"}, {"AA15:INVN", "102"}}),
         "Дефибриллятор  ДКИ-Н-10   [ Не инв. учет 102 ]"},
        {"no model",
         {{"AA15:NAMEMT", "Шприцы"}, {"AA15:PINV", "0"}, {"AA15:KOL", "1"}},
         "Шприцы     [Кол-во:1]"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(deviceRowText(device(c.record)), c.text) << c.what;
}

// The lengths add up to the limit exactly: 200 letters, 2 blanks, 50 letters and 3 blanks make
// 255, so the inventory suffix falls away whole.
TEST(EquipmentRows, TheTextIsCutAt255Characters)
{
    std::string name;
    // Cyrillic letters take two bytes each in UTF-8, so a limit counted in bytes would already cut
    // inside the name. For the same reason the letter is appended as a string and not repeated as
    // a single char.
    for (int i = 0; i < 200; ++i)
        name += "Ж";
    const std::string text = deviceRowText(device({{"AA15:NAMEMT", name},
                                                   {"AA15:MODEL", std::string(50, 'M')},
                                                   {"AA15:PINV", "1"},
                                                   {"AA15:INVN", "7"}}));
    EXPECT_EQ(text, name + "  " + std::string(50, 'M') + "   ");
}

// The five numbers are filled by position and share one type, so a swapped pair in a case would
// still compile.
struct LookCase {
    const char* what;
    Values record;
    bool component;
    int icon, text, background, selectedText, selectedBackground;
};

TEST(EquipmentRows, ColoursAndIconsByWriteOffAndStatus)
{
    // The red part is the lowest byte: 255 is pure red, 12632256 is 0xC0C0C0 and 8421504 is
    // 0x808080.
    constexpr int D = rt::DefaultColour, Red = 255, Silver = 12632256, Grey = 8421504;
    // Write-off takes over the colours but not the icon: a written-off device with a status is red
    // without a fill and still has icon 5. A status colours the background of a device but only
    // the text of a component.
    const LookCase cases[] = {
        {"a device in use", {{"AA15:PINV", "1"}}, false, 4, D, D, D, D},
        {"a device with a status", {{"AA15:PR1", "1"}}, false, 5, 0, Silver, 0, Silver},
        {"a set", {{"AA15:PR1", "9"}}, false, 5, 0, Silver, 0, Silver},
        {"a component with a status", {{"AA15:PR1", "2"}}, true, 5, Grey, D, Silver, D},
        {"written off, with a status",
         {{"AA15:PR1", "1"}, {"AA15:DSBAL", "80000"}},
         false,
         5,
         Red,
         D,
         Red,
         D},
        {"a written-off component", {{"AA15:DSBAL", "80000"}}, true, 4, Red, D, Red, D},
    };
    for (const LookCase& c : cases) {
        // A new row for each case, so that no colour is left over from the case before.
        rt::TreeRow row;
        fillDeviceRow(device(c.record), c.component, row);
        EXPECT_EQ(row.icon, c.icon) << c.what;
        EXPECT_EQ(row.text, c.text) << c.what;
        EXPECT_EQ(row.background, c.background) << c.what;
        EXPECT_EQ(row.selectedText, c.selectedText) << c.what;
        EXPECT_EQ(row.selectedBackground, c.selectedBackground) << c.what;
    }
}

// The filters, boxes set: N ?NOOS, U ?PRU, S ?PRS, F ?PRF; "-" none.
EquipmentFilters boxes(const std::string& set)
{
    // "-" contains none of the four letters and so leaves all boxes off.
    auto has = [&set](char c) { return set.find(c) != std::string::npos; };
    return {has('N'), has('U'), has('S'), has('F')};
}

// The expected strings list box combinations joined by "|". Here "-" means the row shows when no
// box is set, while an empty string means that no combination shows it.
struct FilterCase {
    const char* what;
    Values record;
    bool builtIn;
    const char* shownAsDevice;    // the box combinations that show the record as a device row
    const char* shownAsComponent; // and as a component row
};

TEST(EquipmentRows, TheFilterMatrix)
{
    // The results are joined in this order and compared as text, so the expected strings must keep
    // the same order.
    const std::vector<std::string> combinations = {"-",  "N",  "U",  "S",  "US", "F",
                                                   "NU", "NS", "NF", "UF", "SF"};
    // The same record can differ by the kind of row: one with a parent never shows as a device,
    // and a set shows as a component only while no box is set.
    const FilterCase cases[] = {
        {"individual, fixed asset, formular",
         {{"AA15:PINV", "1"}, {"AA15:OKOF", "14331"}, {"AA15:NFORM", "Ф-1"}},
         false,
         "-|U|F|UF",
         "-|U|F|UF"},
        {"individual, no fixed asset", {{"AA15:PINV", "1"}}, false, "-|N|U|NU|NS", "-|N|U|NU|NS"},
        {"group accounted", {{"AA15:PINV", "0"}}, false, "-|N|NU|NS", "-|N|NU|NS"},
        {"a group-accounted measuring instrument",
         {{"AA15:PINV", "0"}, {"AA15:SIMN", "1"}},
         false,
         "-|N|S|US|NU|NS",
         "-|N|S|US|NU|NS"},
        {"a built-in instrument", {{"AA15:PINV", "1"}}, true, "-|N|U|S|US|NU|NS", "-|N|U|S|US|NU|NS"},
        {"a set with a fixed-asset code",
         {{"AA15:PR1", "9"}, {"AA15:PINV", "0"}, {"AA15:OKOF", "14332"}},
         false,
         "-|U|S|US",
         "-"},
        {"a record with a parent", {{"AA15:PINV", "1"}, {"AA15:IDMTC", "D4"}}, false, "", "-|N|U|NU|NS"},
    };
    for (const FilterCase& c : cases) {
        const rt::Record r = device(c.record);
        std::string asDevice, asComponent;
        for (const std::string& set : combinations) {
            if (deviceRowShown(r, c.builtIn, false, boxes(set)))
                asDevice += (asDevice.empty() ? "" : "|") + set;
            if (deviceRowShown(r, c.builtIn, true, boxes(set)))
                asComponent += (asComponent.empty() ? "" : "|") + set;
        }
        EXPECT_EQ(asDevice, c.shownAsDevice) << c.what;
        EXPECT_EQ(asComponent, c.shownAsComponent) << c.what;
    }
}

} // namespace
} // namespace lib
