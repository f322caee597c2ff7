// The dictionary shape with its variants and hooks, on descriptions made here.
#include "library/dictionary/dictionary.h"
#include "library/dictionary/tests/data_folder.h"

#include "library/browse/view_browse.h"
#include "runtime/expressions/bindings.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <span>

using namespace shapetest;

namespace {

// Reads the second column from top to bottom, the one that holds the name in the lists of this
// file, and clips the trailing blanks so that the texts compare with plain literals.
std::vector<std::string> names(lib::DriverWindow& w)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount("?List"); ++r)
        out.push_back(std::string(rt::clip(w.cell("?List", r, 2))));
    return out;
}

class DictionaryShape : public DataFolder {
protected:
    // The base class prepares the data folder, so it has to run before the rows are seeded. The
    // codes 1 to 3 equal the row numbers in key order, which the level checks below make use of.
    void SetUp() override
    {
        DataFolder::SetUp();
        seed("S5RISK", {{{"S5:KOD", "1"}, {"S5:NAME", "I"}},
                        {{"S5:KOD", "2"}, {"S5:NAME", "IIa"}},
                        {{"S5:KOD", "3"}, {"S5:NAME", "IIб"}}});
    }
};

// A sort order with an order expression of its own lists the rows in that order.
struct ShapeOrderCase {
    const char* name;
    // Empty leaves the rows in the order of the sort order's key; a minus before a field sorts by
    // it in descending order.
    const char* viewOrder;
    std::vector<std::string> names;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DictionaryOrders : public DictionaryShape, public ::testing::WithParamInterface<ShapeOrderCase> {};

TEST_P(DictionaryOrders, ListInTheOrdersOwnOrder)
{
    // The started lambda shares ownership of the description, so it stays alive for as long as the
    // browse may read it. The other tests here do the same.
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    d->orders.front().viewOrder = GetParam().viewOrder;
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Классы");
    EXPECT_EQ(names(w), GetParam().names);
    w.press("?Close");
}

INSTANTIATE_TEST_SUITE_P(Orders, DictionaryOrders,
                         ::testing::Values(ShapeOrderCase{"KeysOrder", "", {"I", "IIa", "IIб"}},
                                           ShapeOrderCase{"NamesDescending", "-S5:NAME", {"IIб", "IIa", "I"}},
                                           ShapeOrderCase{"CodesDescending", "-S5:KOD", {"IIб", "IIa", "I"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A colour rule colours the column it names; a level field indents its column; the row callback
// changes a cell's style through the row being filled.
TEST_F(DictionaryShape, ColoursAndLevelsGoToTheirColumns)
{
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    d->columns.back().level = "S5:KOD";
    d->colours = {{"S5:KOD", 255, -1, 255, 65280, "S5:NAME"}};
    // The callback is called with different codes and acts only on FillRow. Returning no value
    // leaves the rule's colours and the level in place, as the checks below show.
    d->hooks.browseCallBack = [](lib::ViewBrowse& b, int code, int) -> std::optional<int> {
        std::string kod;
        b.table().record().text("S5:KOD", kod);
        if (code == lib::browseCode::FillRow && rt::clip(kod) == "3")
            b.fillingRow().style(1).background = 12632256;
        return std::nullopt;
    };
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Классы");
    const int list = w.number("?List");
    using Style = rt::Window::CellStyle;
    for (int row = 1; row <= 3; ++row) {
        // The rule's four numbers arrive in the cell's style unchanged and in the same order. The
        // fifth value is the level, taken from S5:KOD, which equals the row number here: row 2 has
        // level 2.
        EXPECT_EQ(w.window().cellStyle(list, row, 2), (Style{255, -1, 255, 65280, row})) << row;
        // The code column has neither a rule nor a level, so its style stays at -1 and 0, except
        // in row 3, where the callback has set the background.
        EXPECT_EQ(w.window().cellStyle(list, row, 1), (Style{-1, row == 3 ? 12632256 : -1, -1, -1, 0}))
            << row;
    }
    w.press("?Close");
}

TEST_F(DictionaryShape, HooksAddControlsFilterAndHandleEvents)
{
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    // Shared with the event handler, which fills it while the window runs; the test reads it after
    // the press.
    auto pressed = std::make_shared<std::vector<std::string>>();
    // A further button before the standard ones, a filter that leaves class I out, and the
    // button's handling.
    d->hooks.buildBrowse = [](rt::Window& w) { w.addButton("Печать", "?Print"); };
    // For the Filter code 1 keeps the row in the list and 0 leaves it out. The name is clipped
    // before the comparison, and only the exact text "I" is refused, so "IIa" and "IIб" stay.
    d->hooks.browseCallBack = [](lib::ViewBrowse& b, int code, int) -> std::optional<int> {
        if (code == lib::browseCode::Filter) {
            std::string name;
            b.table().record().text("S5:NAME", name);
            return rt::clip(name) != "I" ? 1 : 0;
        }
        return std::nullopt;
    };
    d->hooks.browseEvent = [pressed](lib::ViewBrowse& b, const rt::Event& ev) {
        // The control is recognised by its name's current number, because the numbers depend on
        // which controls were added before it.
        if (ev.number == rt::event::Accepted && ev.control == b.window().controlNumber("?Print")) {
            // Brings the selected row's record into the table's buffer; this has to come before
            // the name is read from there.
            b.FetchSelected();
            std::string name;
            b.table().record().text("S5:NAME", name);
            pressed->push_back(std::string(rt::clip(name)));
        }
    };
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Классы");
    // The hook's button takes number 2 and moves "?Select" to 3, which shows that the hook runs
    // before the standard buttons are added.
    EXPECT_EQ(w.number("?Print"), 2);
    EXPECT_EQ(w.number("?Select"), 3);
    EXPECT_EQ(names(w), (std::vector<std::string>{"IIa", "IIб"}));
    // Row 2 is counted in the filtered list, so it is "IIб", the third record of the table.
    w.choose("?List", 2).press("?Print");
    EXPECT_EQ(*pressed, std::vector<std::string>{"IIб"});
    w.press("?Close");
}

TEST_F(DictionaryShape, FindButtonFiltersByTheCompiledSearch)
{
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    d->findExpression = "clip(S5:NAME)";
    auto asked = std::make_shared<std::vector<std::string>>();
    lib::WindowDriver driver;
    driver.start([d, asked] {
        // The formula vocabulary's CompileFind, as the program binds it, stands in here.
        rt::currentBindings().bindProcedure("CompileFind", 3, [asked](std::span<const std::string> p) {
            // Keeps the arguments of each call as one text, so that both the number of calls and
            // their order can be checked below.
            asked->push_back(p[0] + "/" + p[1] + "/" + p[2]);
            return p[2].empty() ? std::string("(clip(S5:NAME) = 'IIa')") : std::string("Ok!\r\n");
        });
        lib::runDictionaryBrowse(*d);
    });
    auto w = driver.window("Классы");
    w.press("?Find");
    auto dialog = driver.window("Поисковое выражение");
    dialog.type("?Text", "IIa").press("?Find");
    // The dialog first has the text checked (third argument "1") and only then asks for the
    // expression (third argument empty). The expression returned for "IIa" leaves one row of the
    // three.
    EXPECT_EQ(*asked, (std::vector<std::string>{"IIa/clip(S5:NAME)/1", "IIa/clip(S5:NAME)/"}));
    EXPECT_EQ(names(w), std::vector<std::string>{"IIa"});
    // The button keeps this text colour while a search is in force; "?All" then drops the search
    // and all three rows come back.
    EXPECT_EQ(w.textColour("?Find"), 16711680);
    w.press("?Find");
    driver.window("Поисковое выражение").press("?All");
    EXPECT_EQ(names(w).size(), 3u);
    w.press("?Close");
}

TEST_F(DictionaryShape, CloseCanLeaveTheResponseUntouched)
{
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    d->closeAnswersCancelled = false;
    // Starts at -1, so the 0 expected below can only have been read from the thread after the
    // browse has ended.
    auto response = std::make_shared<long>(-1);
    lib::WindowDriver driver;
    driver.start([d, response] {
        glo::thread().REQUEST = 4;
        lib::runDictionaryBrowse(*d);
        *response = glo::thread().RESPONSE;
    });
    driver.window("Классы").press("?Close");
    EXPECT_EQ(*response, 0);
}

struct RuleCase {
    const char* name;
    lib::BrowseLevelRule rule;
    // insertHidden is also the expected state of the Delete button: the two are hidden or shown
    // together under each rule here.
    bool insertHidden, changeHidden;
    const char* changeText;
};

class LevelRules : public DictionaryShape, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LevelRules, AwayFromTheCentre)
{
    // The level has to be changed before the browse starts, since the folder sets up "CENTER",
    // where this test would not apply.
    glo::process().LEVEL = "REGION1";
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    d->levelRule = GetParam().rule;
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Классы");
    EXPECT_EQ(w.hidden("?Insert"), GetParam().insertHidden);
    EXPECT_EQ(w.hidden("?Delete"), GetParam().insertHidden);
    EXPECT_EQ(w.hidden("?Change"), GetParam().changeHidden);
    EXPECT_EQ(w.text("?Change"), GetParam().changeText);
    w.press("?Close");
}

// ViewOnly keeps the Change button but renames it, because it then only opens the record for
// viewing. HideEdits hides the button and leaves its text alone, so the text is checked even where
// the button cannot be seen.
INSTANTIATE_TEST_SUITE_P(
    Rules, LevelRules,
    ::testing::Values(RuleCase{"ViewOnly", lib::BrowseLevelRule::ViewOnly, true, false, "Просмотр"},
                      RuleCase{"HideEdits", lib::BrowseLevelRule::HideEdits, true, true, "Изменить"},
                      RuleCase{"HideInsertDelete", lib::BrowseLevelRule::HideInsertDelete, true, false,
                               "Изменить"},
                      RuleCase{"None", lib::BrowseLevelRule::None, false, false, "Изменить"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second deletion-mark variant: "no" to marking offers the delete for good.
TEST_F(DictionaryShape, MarkOrDeleteAnsweredNoDeletesThroughTheForm)
{
    // S41:DEL is not given, so neither record starts out marked as deleted.
    seed("S4VIDDOC", {{{"S41:KOD", "1"}, {"S41:PP", "1"}, {"S41:NAME", "Лицензия"}},
                      {{"S41:KOD", "2"}, {"S41:PP", "2"}, {"S41:NAME", "Сертификат"}}});
    // The description's rights area is SERT, so the group's right is set before the window opens.
    glo::currentGroup().SERT = "1";
    auto d = std::make_shared<lib::DictionaryDescription>();
    d->table = "S4VIDDOC";
    d->rightsArea = "SERT";
    d->browseTitle = "Документы";
    d->columns = {{"П/П", "S41:PP", "@n4"}, {"Вид документа", "S41:NAME", "@s120"}};
    d->orders = {{"S41:KPP", "S41:PP"}};
    d->form.fields = {{"", "S41:NAME", "@s120"}};
    d->deletionMark = lib::DeletionMark::MarkOrDelete;
    d->markField = "S41:DEL";
    d->showDeletedCaption = "Показать удаленные";
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Документы");
    EXPECT_EQ(w.text("?ShowDeleted"), "Показать удаленные");
    w.choose("?List", 1).press("?Delete");
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите пометить как удаленное?");
    // The answer is prepared before the press, because the message comes up while "?CANCEL" is
    // still being handled. This second question is the one about deleting for good.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    question.press("?CANCEL");
    driver.verifyScriptDone();
    EXPECT_EQ(names(w), std::vector<std::string>{"Сертификат"});
    w.press("?Close");
    // Reads the table itself: a record that was only marked would still be stored and give a
    // second line. The empty part after the bar shows that the remaining record is not marked.
    EXPECT_EQ(stored("S4VIDDOC", "S41:KPP", {"S41:NAME", "S41:DEL"}),
              std::vector<std::string>{"Сертификат|"});
}

// Without the level test in the list's callback, the Insert and Delete keys away from the centre
// reach the form, which the level leaves read-only: it ends at once, unseen, and writes nothing (no
// record is numbered and added in advance, none is deleted).
TEST_F(DictionaryShape, WithoutTheLevelTestInsertAndDeleteKeysWriteNothing)
{
    glo::process().LEVEL = "LPU";
    glo::currentGroup().SERT = "1";
    seed("S4VIDDOC", {{{"S41:KOD", "1"}, {"S41:PP", "1"}, {"S41:NAME", "Лицензия"}}});
    auto d = std::make_shared<lib::DictionaryDescription>();
    d->table = "S4VIDDOC";
    d->rightsArea = "SERT";
    d->browseTitle = "Документы";
    d->columns = {{"П/П", "S41:PP", "@n4"}, {"Вид документа", "S41:NAME", "@s120"}};
    d->orders = {{"S41:KPP", "S41:PP"}};
    d->form.fields = {{"", "S41:NAME", "@s120"}};
    // With numbering in place, an insert that went ahead would number and store a new record, and
    // the stored rows at the end would show it.
    d->form.numbering = {{"S41:KKOD", "S41:KOD"}, {"S41:KPP", "S41:PP"}};
    d->levelTestInCallback = false;
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Документы");
    EXPECT_TRUE(w.hidden("?Insert"));
    EXPECT_TRUE(w.hidden("?Delete"));
    // The buttons are hidden, so the keys are sent to the list itself, the way that is still open
    // to the user.
    w.choose("?List", 1).key("?List", rt::key::Insert);
    w.key("?List", rt::key::Delete);
    // Only the list's window is open and no question was asked, so neither key got as far as
    // showing anything.
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{"Документы"});
    EXPECT_TRUE(driver.messagesShown().empty());
    // Change still works at this level, but it opens the form for viewing, with another title and
    // without its OK button.
    w.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    w.press("?Close");
    EXPECT_EQ(stored("S4VIDDOC", "S41:KPP", {"S41:KOD", "S41:NAME"}), std::vector<std::string>{"1|Лицензия"});
}

// The list's order leaves empty codes out: a record without one would never be listed, so the form
// refuses it.
TEST_F(DictionaryShape, ARecordWithoutItsListKeyIsRefused)
{
    auto d = std::make_shared<lib::DictionaryDescription>(risks());
    lib::WindowDriver driver;
    driver.start([d] { lib::runDictionaryBrowse(*d); });
    auto w = driver.window("Классы");
    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    // Set before OK is pressed, since the refusal appears during the press. The message names the
    // field by its prompt without the colon.
    driver.expectMessage("Поле \"Код\" должно быть заполнено", "OK", "Сообщение");
    form.type("?S5:NAME", "III").press("?OK");
    driver.verifyScriptDone();
    // An ASSERT, because the next line types into the form and makes no sense if the refusal has
    // closed it.
    ASSERT_TRUE(form.isOpen());
    // Only the code is typed now. The name entered before the refusal has to survive it, or the
    // new row would not be listed as "III"; its code 4 puts it last.
    form.type("?S5:KOD", "4").press("?OK");
    EXPECT_EQ(names(w), (std::vector<std::string>{"I", "IIa", "IIб", "III"}));
    w.press("?Close");
}

} // namespace
