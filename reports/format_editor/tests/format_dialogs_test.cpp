// The Excel format dialogs and the header entry dialog, driven as a user would.
#include "reports/format_editor/format_editor.h"

#include "library/testing/window_driver.h"
#include "runtime/values/text.h"

#include <gtest/gtest.h>

namespace reports::format_editor {
namespace {

// Positions count from 1 and both ends are included. Padding to 90 characters lets a result that
// was stored shorter still be compared with blanks.
std::string at(const std::string& text, int from, int to)
{
    return rt::charSlice(rt::fixedString(text, 90), std::size_t(from - 1), std::size_t(to - from + 1));
}

TEST(ExcelFormatDialog, StoresACellFormatIntoItsThird)
{
    lib::WindowDriver driver;
    std::string result;
    // The subtotal third covers positions 31 to 60: "1" stands at 31 and "12" at 32 and 33, where
    // ?GG reads it. The X at 61 is the first character of the total third and shows whether the
    // edit spills over.
    const std::string value = std::string(30, ' ') + "112" + std::string(27, ' ') + "X";
    driver.start([&] { result = ExcelFormatDialog("2", value); });
    auto w = driver.window("Свойства ячеек EXCEL для Subtotal таблицы");
    EXPECT_EQ(w.value("?GG"), "12");
    // Zeros are typed into three fields on purpose, because they are expected to be stored
    // differently: blank for ?ZZ and ?GG, but a real "0" for ?DD.
    w.type("?ZZ", "0").type("?CF", "12").type("?DD", "0").check("?B").type("?GG", "00").press("?OK");
    EXPECT_EQ(at(result, 31 + 10, 31 + 11), "  ") << "a font size of 0 is stored blank";
    EXPECT_EQ(at(result, 31 + 15, 31 + 16), "12");
    EXPECT_EQ(at(result, 31 + 12, 31 + 12), "1");
    EXPECT_EQ(at(result, 31 + 25, 31 + 25), "0") << "no decimals is a number of decimals";
    EXPECT_EQ(at(result, 31 + 1, 31 + 2), "  ");
    EXPECT_EQ(at(result, 61, 61), "X") << "the other thirds stay";
    EXPECT_EQ(at(result, 1, 30), std::string(30, ' '));
}

TEST(ExcelFormatDialog, ResetAndCancel)
{
    lib::WindowDriver driver;
    std::string result;
    const std::string value = "112";
    driver.start([&] { result = ExcelFormatDialog("1", value); });
    auto w = driver.window("Свойства ячеек EXCEL для строк таблицы");
    w.type("?DD", "-").press("?OK");
    EXPECT_EQ(rt::clip(result), "112") << "a DD of '-' is blank";

    // After a reset the first third is blank, and since the value had nothing beyond it, the whole
    // result is expected to be empty and not a run of blanks.
    driver.start([&] { result = ExcelFormatDialog("1", value); });
    driver.window("Свойства ячеек EXCEL для строк таблицы").press("?RESET").press("?OK");
    EXPECT_EQ(result, "");

    // Something is typed before the cancel, so getting the value back unchanged proves that the
    // entry was dropped.
    driver.start([&] { result = ExcelFormatDialog("3", value); });
    driver.window("Свойства ячеек EXCEL для Total таблицы").type("?ZZ", "14").press("?CANCEL");
    EXPECT_EQ(result, value);
}

TEST(ExcelFormatDialog, PlacesTheFormsColumnCountByItsSize)
{
    struct Case {
        const char* typed;
        const char* low;  // positions 4-5
        const char* high; // positions 9-12
    };
    // Counts up to 99 belong in positions 4-5 and larger ones in 9-12, with the unused place
    // blanked; 0 blanks both.
    const Case cases[] = {
        {"120", "  ", "120 "}, {"12", "12", "    "}, {"99", "99", "    "}, {"0", "  ", "    "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        lib::WindowDriver driver;
        std::string result;
        // The value holds 77 in positions 4-5 and 1234 in 9-12, so the check below can tell which
        // of the two is read first.
        driver.start([&] { result = ExcelFormatDialog("9", "   77   1234"); });
        auto w = driver.window("Формат листа EXCEL");
        EXPECT_EQ(w.value("?COLUMNS"), "1234") << "positions 9-12 first when they hold a number";
        w.check("?GRID").type("?COLUMNS", c.typed).press("?OK");
        EXPECT_EQ(at(result, 1, 1), "1");
        EXPECT_EQ(at(result, 4, 5), c.low);
        EXPECT_EQ(at(result, 9, 12), c.high);
    }
}

TEST(HeaderEntryDialog, ANewEntryStartsBoldAndABlankOneIsNotStored)
{
    lib::WindowDriver driver;
    std::vector<jobs::HeadEntry> list;
    bool changed = false;
    driver.start([&] { changed = HeaderEntryDialog(1, list); });
    auto w = driver.window("Заголовки окончания");
    EXPECT_EQ(w.value("?HBEG"), "<b>");
    EXPECT_EQ(w.value("?HEND"), "</b>");
    w.type("?HFBODY", "glo('TITLE')").press("?OK");
    EXPECT_TRUE(changed);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].HFBODY, "glo('TITLE')");

    // The list now has an entry at position 1, so the same call edits it instead of adding one,
    // and cancelling must leave its text alone.
    driver.start([&] { changed = HeaderEntryDialog(1, list); });
    driver.window("Заголовки окончания").type("?HFBODY", "Отчёт").press("?CANCEL");
    EXPECT_FALSE(changed);
    EXPECT_EQ(list[0].HFBODY, "glo('TITLE')");
}

} // namespace
} // namespace reports::format_editor
