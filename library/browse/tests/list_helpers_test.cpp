/*
 * Checks the helpers around a browse list: popup items and key codes, layout strings, scrolling,
 * in-place refills, caret insertion, resizing, zooming and locator comparison. The helpers that
 * need a window run through withWindow, which opens one with a list and an entry, calls the test's
 * body at the open event and then closes it. A body copies what it sees into locals of the test,
 * and the checks follow once withWindow has returned. The popup and locator helpers work on plain
 * values and are called directly.
 */
#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/browse/window_resizer.h"

#include "library/testing/window_driver.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// One call of BrowsePopupItems with its expected results. The items are separated by "|", and
// codes holds one character for each item that can be chosen, so the "-" separator has none: the
// five parts of UpdatesAndSelect go with the four codes "1234". Items that need a row carry a
// leading "~" when rows is 0, yet they keep their codes.
struct PopupCase {
    const char* name;
    long rows;
    bool popup, updates;
    int select;
    bool expand;
    const char* items;
    const char* codes;
};

class PopupItemsTest : public ::testing::TestWithParam<PopupCase> {};

// The item text is the return value and the codes arrive through the pointer, so both are
// compared. In the Off case neither popup nor expand is set, and both come back empty although
// updates is true and select is 2.
TEST_P(PopupItemsTest, OffersTheItemsOfTheList)
{
    const auto& c = GetParam();
    std::string codes;
    EXPECT_EQ(lib::BrowsePopupItems(c.rows, c.popup, c.updates, c.select, c.expand, &codes), c.items);
    EXPECT_EQ(codes, c.codes);
}

// The last argument names each case after its name field. GoogleTest needs these names to be
// unique and made of ASCII letters, digits or underscores, so the Russian item texts could not
// serve.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupItemsTest,
    ::testing::Values(PopupCase{"Updates", 5, true, true, 0, false, "Добавить|Изменить|Удалить", "123"},
                      PopupCase{"EmptyList", 0, true, true, 0, false, "Добавить|~Изменить|~Удалить", "123"},
                      PopupCase{"UpdatesAndSelect", 5, true, true, 2, false,
                                "Добавить|Изменить|Удалить|-|Выбрать", "1234"},
                      PopupCase{"SelectOnEmpty", 0, true, false, 2, false, "~Выбрать", "4"},
                      PopupCase{"TreeExpand", 5, false, false, 0, true, "Развернуть все|Свернуть все", "56"},
                      PopupCase{"Off", 5, false, true, 2, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs body on a program thread with a window holding a list of three columns and a text entry.
void withWindow(lib::WindowDriver& driver, std::function<void(rt::Window&, int list, int entry)> body)
{
    // The closure keeps its own copy of body, but what body captured by reference still belongs to
    // the calling test.
    driver.start([body] {
        rt::Window w("Список");
        const int list = w.addList({"Первый", "Второй", "Третий"}, "?List");
        const int entry = w.addEntry("@S40", "?Entry");
        rt::Event ev;
        while (w.next(ev))
            if (ev.number == rt::event::OpenWindow) {
                // The window exists only during this call: close() follows at once and ends the
                // loop. Widgets must therefore be read inside body and not after withWindow
                // returns.
                body(w, list, entry);
                w.close();
            }
    });
}

// A key pressed on the list and the action code it must give. A nonzero select means that the
// browse offers selection, which changes the meaning of a double click.
struct ActionCase {
    int key;
    int select;
    const char* code;
};

TEST(BrowseActionCode, KeysOfTheListGiveTheirActions)
{
    lib::WindowDriver driver;
    std::vector<std::string> codes;
    // The double click appears twice: with select 0 it changes the row ("2"), with select 7 it
    // selects it ("4"). F1 has no action on the list and gives "-".
    const ActionCase cases[] = {{rt::key::Insert, 0, "1"},
                                {rt::key::Delete, 0, "3"},
                                {rt::key::Ctrl + rt::key::Enter, 0, "2"},
                                {rt::key::MouseLeft2, 0, "2"},
                                {rt::key::MouseLeft2, 7, "4"},
                                {rt::key::F1, 0, "-"}};
    withWindow(driver, [&](rt::Window& w, int list, int) {
        lib::ListControl lc(w, list, false);
        for (const auto& c : cases)
            codes.push_back(
                lib::BrowseActionCode({rt::event::AlertKey, list, c.key, 0}, lc, 3, true, true, c.select));
        // The same list with an Accepted event in place of AlertKey gives "-". This code is pushed
        // last, which is why codes is one longer than cases.
        codes.push_back(lib::BrowseActionCode({rt::event::Accepted, list, 0, 0}, lc, 3, true, true, 0));
    });
    // An assertion and not an expectation, because the loop below indexes codes by the position in
    // cases.
    ASSERT_EQ(codes.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(codes[i], cases[i].code) << "case " << i;
    EXPECT_EQ(codes.back(), "-");
}

TEST(ApplyListLayout, FontPartSetsSizeStyleAndColour)
{
    lib::WindowDriver driver;
    // Starts as a text the call must replace, so the empty result checked below can only come from
    // ApplyListLayout.
    std::string result = "x";
    rt::Font font;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        // The first and last elements, 10 and 255, come back as the size and the colour, and the
        // letters BI decide the style.
        result = lib::ApplyListLayout(w, list, "10,BI,0,255", "FONT");
        font = w.font(list);
    });
    EXPECT_EQ(result, "");
    EXPECT_EQ(font.size, 10);
    EXPECT_EQ(font.style, 4796);
    EXPECT_EQ(font.colour, 255);
}

TEST(ApplyListLayout, HeaderUnderscoresMarkTheWidth)
{
    lib::WindowDriver driver;
    std::string result;
    std::vector<std::string> headers;
    std::vector<int> widths;
    std::vector<bool> hidden;
    int expected = 0;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        // "~" separates the columns and "," the parts of one column. Two columns are described for
        // a list of three, so the result is "2" and the third column is hidden.
        result = lib::ApplyListLayout(w, list, "Наименование_____,@S20~Код,@N5,,3", "HEAD1");
        auto* t = qobject_cast<QTreeWidget*>(w.control(list));
        for (int c = 0; c < 3; ++c) {
            headers.push_back(t->headerItem()->text(c).toStdString());
            widths.push_back(t->columnWidth(c));
            hidden.push_back(t->isColumnHidden(c));
        }
        // The width the underscores mark, unless the title itself needs more: it is never cut.
        expected =
            std::max(56 * QFontMetrics(t->font()).averageCharWidth() / 4, t->header()->sectionSizeHint(0));
    });
    EXPECT_EQ(result, "2");
    EXPECT_EQ(headers[0], "Наименование");
    EXPECT_EQ(widths[0], expected);
    EXPECT_EQ(headers[1], "Код");
    EXPECT_FALSE(hidden[1]);
    EXPECT_TRUE(hidden[2]); // no element for the third column
}

TEST(ApplyListLayout, HeadbrColumnsComeWithTheirFieldsHeadersAndPictures)
{
    lib::WindowDriver driver;
    std::vector<lib::LayoutColumn> columns;
    std::vector<std::pair<int, std::string>> fields;
    std::string first, result;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        // Split at "~" this has four parts, of which the third and fourth describe columns 2 and
        // 3. The underscores after the title are a width mark and are dropped from it, while its
        // leading blank stays. A title of "_" alone hides the column.
        const std::string description = ",,~~s6:kod, Код___,@N4~s6:kod+1,_";
        columns = lib::ApplyListColumns(w, list, description, "HEADBR");
        // The same description through ApplyListLayout gives its callers what it always gave.
        result = lib::ApplyListLayout(w, list, description, "HEADBR", &fields);
        first = qobject_cast<QTreeWidget*>(w.control(list))->headerItem()->text(0).toStdString();
    });
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].column, 2);
    EXPECT_EQ(columns[0].field, "s6:kod");
    EXPECT_EQ(columns[0].head, " Код");
    EXPECT_EQ(columns[0].picture, "@N4");
    EXPECT_EQ(columns[1].column, 3);
    EXPECT_EQ(columns[1].field, "s6:kod+1");
    EXPECT_EQ(columns[1].head, ""); // hidden
    // The last part names no picture, so the column gets this one by default.
    EXPECT_EQ(columns[1].picture, "@S255");
    EXPECT_EQ(result, "2");
    // The pairs give the field names in upper case, whereas LayoutColumn above keeps them as they
    // were written.
    EXPECT_EQ(fields, (std::vector<std::pair<int, std::string>>{{2, "S6:KOD"}, {3, "S6:KOD+1"}}));
    EXPECT_EQ(first, "Первый"); // column 1 keeps its header
}

TEST(ListScroll, PageDownOnAShortListSelectsTheLastRow)
{
    lib::WindowDriver driver;
    long current = 0;
    bool handled = false;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        w.setRows(list, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
        w.setChoice(list, 1);
        lib::ListControl lc(w, list, false);
        // Five rows are fewer than a page, so there is no further page to show and the choice
        // moves from row 1 to row 5. The check is on the row the list has selected, since current
        // is overwritten on the next line.
        handled = lib::ListScroll({lib::listEvent::PageDown, list, 0, 0}, lc, 5, current);
        current = w.choice(list);
    });
    EXPECT_TRUE(handled);
    EXPECT_EQ(current, 5);
}

// An empty list measures its page by the height its rows of text will take.
TEST(ListControlTexts, AnEmptyListMeasuresItsPageByItsRowsHeight)
{
    lib::WindowDriver driver;
    int empty = 0, filled = 0;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        auto* tree = qobject_cast<QTreeWidget*>(w.control(list));
        tree->resize(400, 400); // wide enough for its three columns: no scroll bar below the rows
        lib::ListControl lc(w, list, false);
        // Measured before any row exists and again below with two rows, on the same control at the
        // same size, so only the presence of rows differs.
        empty = lc.visibleRows();
        w.setRows(list, {{"a", "1"}, {"b", "2"}});
        filled = lc.visibleRows();
    });
    // Without this bound the equality below would also hold for two zeros.
    EXPECT_GT(filled, 5);
    EXPECT_EQ(empty, filled);
}

TEST(ListControlTexts, RefillsInPlaceAndNoticesRowsChangedBesideIt)
{
    lib::WindowDriver driver;
    std::vector<std::vector<std::string>> shown;
    // Both flags start opposite to what is expected, so a body that never ran fails the test.
    bool inPlace = false, otherCount = true;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        auto* tree = qobject_cast<QTreeWidget*>(w.control(list));
        lib::ListControl lc(w, list, true);
        w.setRows(list, {{"a", "1"}, {"b", "2"}});
        const std::vector<std::vector<std::string>> page = {{"c", "3"}, {"d", "4"}};
        // Reads three columns although the pages give two cells a row: the third must read back as
        // an empty text.
        auto items = [&] {
            std::vector<std::vector<std::string>> out;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                out.push_back({tree->topLevelItem(i)->text(0).toStdString(),
                               tree->topLevelItem(i)->text(1).toStdString(),
                               tree->topLevelItem(i)->text(2).toStdString()});
            return out;
        };
        // The page has two rows like the list, so the texts are replaced in the existing rows and
        // the call returns true.
        inPlace = lc.replaceTexts(page);
        // Rows put by the window, as many as before, then a cell changed on its own: the same page
        // given again shows again.
        w.setRows(list, {{"x", "9"}, {"y", "8"}});
        lc.replaceTexts(page);
        shown = items();
        tree->topLevelItem(1)->setText(1, "changed");
        lc.replaceTexts(page);
        EXPECT_EQ(items(), shown);
        // One row against the two shown: the refill in place is declined with false.
        otherCount = lc.replaceTexts({{"e"}});
    });
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"c", "3", ""}, {"d", "4", ""}}));
    EXPECT_FALSE(otherCount);
}

// Texts put in place read back as Qt decodes them: Latin, Cyrillic, three- and four-byte characters,
// and bytes that are no UTF-8 (a lone continuation byte, a cut sequence, an overlong form). Each
// cell takes every text in turn, over a longer, a shorter or an undecodable one, while a copy of
// the text it showed is held elsewhere: the copy keeps its text.
TEST(ListControlTexts, RefilledCellsDecodeAsQtDoes)
{
    const std::vector<std::string> texts = {"",
                                            "D0012345",
                                            "Наименование записи 12",
                                            "Ёлка ё",
                                            "Цена 5 €",
                                            "знак \xF0\x9F\x98\x80 конец",
                                            "лишний \x80 байт",
                                            "обрыв \xD0",
                                            "длинная \xC0\xAF форма",
                                            "\xD0\x41"};
    const std::size_t n = texts.size();
    lib::WindowDriver driver;
    std::vector<std::vector<QString>> shown, held;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        auto* tree = qobject_cast<QTreeWidget*>(w.control(list));
        lib::ListControl lc(w, list, true);
        // Every cell starts as "-", which is what the copies held in round 0 must still show at
        // the end.
        std::vector<std::vector<std::string>> page(n, std::vector<std::string>{"-"});
        w.setRows(list, page);
        auto column = [&] {
            std::vector<QString> out;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                out.push_back(tree->topLevelItem(i)->text(0));
            return out;
        };
        for (std::size_t round = 0; round < n; ++round) {
            // Shifts the texts by one row each round: row 2 gets texts[2] in round 0 and texts[3]
            // in round 1. After n rounds each cell has shown each text once.
            for (std::size_t i = 0; i < n; ++i)
                page[i] = {texts[(i + round) % n]};
            // Taken before the refill. A QString copy shares its characters with the original
            // until one of them is changed, so writing into a cell's buffer without detaching it
            // would alter this copy too.
            held.push_back(column());
            // A failed ASSERT leaves only this lambda, not the test. The size check after
            // withWindow is what stops the test when rounds are missing.
            ASSERT_TRUE(lc.replaceTexts(page));
            shown.push_back(column());
        }
    });
    ASSERT_EQ(shown.size(), n);
    for (std::size_t round = 0; round < n; ++round) {
        ASSERT_EQ(shown[round].size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            // Round 3, row 2 must show texts[5], and the copy held from before that refill must
            // still read texts[4].
            EXPECT_EQ(shown[round][i], QString::fromStdString(texts[(i + round) % n])) << round << " " << i;
            EXPECT_EQ(held[round][i],
                      round == 0 ? QString("-") : QString::fromStdString(texts[(i + round - 1) % n]))
                << round << " " << i;
        }
    }
}

// The caret stands between X and Y. The leading blank of " abc  " is kept and its two trailing
// blanks become one, so five characters go in and the caret moves from 1 to 6, just before Y.
TEST(InsertAtCaret, KeepsTheLeadingBlankAndAddsOneAfter)
{
    lib::WindowDriver driver;
    std::string value;
    int caret = -1;
    withWindow(driver, [&](rt::Window& w, int, int entry) {
        w.setValue(entry, "XY");
        auto* e = qobject_cast<QLineEdit*>(w.control(entry));
        e->setCursorPosition(1);
        lib::InsertAtCaret(w, entry, 40, " abc  ");
        value = e->text().toStdString();
        caret = e->cursorPosition();
    });
    EXPECT_EQ(value, "X abc Y");
    EXPECT_EQ(caret, 6);
}

TEST(WindowResizer, HoldsTheOpeningSizeAsMinimumAndReportsChanges)
{
    lib::WindowDriver driver;
    bool unchanged = true, changed = false;
    QSize minimum, opened;
    withWindow(driver, [&](rt::Window& w, int, int) {
        lib::WindowResizer r;
        // Init comes before the sizes are read, as it is what sets the frame's minimum to the
        // opening size.
        r.Init(w, 2, true);
        opened = w.frame()->size();
        minimum = w.frame()->minimumSize();
        // Nothing has changed since Init, so this reports false. The call after the frame has
        // grown reports true.
        unchanged = r.Resize();
        w.frame()->resize(opened.width() * 2, opened.height() + 50);
        changed = r.Resize();
        r.Kill();
    });
    EXPECT_EQ(minimum, opened);
    EXPECT_FALSE(unchanged);
    EXPECT_TRUE(changed);
}

TEST(ProportionalResizer, TellsWhenTheListsGainRows)
{
    lib::WindowDriver driver;
    bool taller = false, again = true;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        lib::ProportionalResizer r;
        r.Init(w, true, true, true, false);
        r.AddControl(list, 0, 0, 1, 1);
        w.frame()->resize(w.frame()->width(), w.frame()->height() + 300);
        // The frame is 300 pixels taller than at Init, so the first event reports a gain. The
        // second finds the same height and reports none, which keeps a caller from reloading its
        // rows twice.
        taller = r.TakeEvent(rt::event::Resize);
        again = r.TakeEvent(rt::event::Resize);
    });
    EXPECT_TRUE(taller);
    EXPECT_FALSE(again);
}

TEST(ZOOMLIST, GrowsByTwoPointsAndResetsToEight)
{
    lib::WindowDriver driver;
    std::vector<int> sizes;
    withWindow(driver, [&](rt::Window& w, int list, int) {
        rt::Font f;
        // Set explicitly so that the steps do not depend on the default font of the machine.
        f.size = 8;
        w.setFont(list, f);
        // Each "+" adds two points: 10, 12, 14. The "-" does not step back to 12 but returns
        // straight to 8.
        for (const char* op : {"+", "+", "+", "-", "x"}) {
            lib::ZOOMLIST(w, list, op);
            sizes.push_back(w.font(list).size);
        }
    });
    EXPECT_EQ(sizes, (std::vector<int>{10, 12, 14, 8, 8}));
}

} // namespace

// As texts, the value is cut to the typed length and compared without case: "Дефибриллятор"
// becomes "Де" and equals "де", while "299" becomes "2" and lies below "3". As numbers the whole
// values count, so 12 is not below 3 although "1" sorts before "3". An empty typed text is below
// nothing.
TEST(LocatorNotBelow, ComparesTheTypedLengthWithoutCaseOrAsNumbers)
{
    struct Case {
        const char* value;
        const char* typed;
        bool numeric, notBelow;
    } cases[] = {
        {"Дефибриллятор", "де", false, true},
        {"Аппарат ИВЛ", "Д", false, false},
        {"Электрокардиограф", "Д", false, true},
        {"34", "3", false, true},
        {"299", "3", false, false},
        {"12", "3", true, true},
        {"2", "12", true, false},
        {"", "", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lib::locatorNotBelow(c.value, c.typed, c.numeric), c.notBelow)
            << c.value << " / " << c.typed;
}
