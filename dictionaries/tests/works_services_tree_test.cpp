// The classifier of works and services through its tree window: rows and texts, levels, select
// mode, search, and where an insert puts its record. The record forms are called by name; stand-ins
// registered here answer for them and note what they were given.
#include "dictionaries/dictionary_procedures.h"
#include "dictionaries/tests/dictionary_fixture.h"

#include "data/application_tables.h"
#include "data/directory/table_file_names.h"
#include "library/registry/procedure_registry.h"
#include "library/warnings/warning_content.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/windows/window.h"

#include <span>

using namespace dicttest;
using lib::WindowDriver;

namespace {

// The driver finds the tree by this title, and one test also uses it to prove that no other window
// is open.
constexpr const char* TreeTitle = "РУ - Перечень работ и услуг в здравоохранении";

// Two sections; A has types 1 and 2, type 1 has classes 1 and 2, class A.1.1 has kinds 11 and 12.
void seedClassifier()
{
    // Only section A and kind 11 have a comment, so the second column can be tested both filled
    // and blank.
    DictionaryFixture::seed("SMU0", {{{"SMU0:BUKVA", "A"}, {"SMU0:NAME", "Анализы"}, {"SMU0:COMM", "раздел"}},
                                     {{"SMU0:BUKVA", "B"}, {"SMU0:NAME", "Бактериология"}}});
    // Section B has no types, which leaves a section without children for the insert test.
    DictionaryFixture::seed("SMU1", {{{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "1"}, {"SMU1:NAME", "Кровь"}},
                                     {{"SMU1:BUKVA", "A"}, {"SMU1:TYP", "2"}, {"SMU1:NAME", "Моча"}}});
    // Class 2 has no kinds of its own. An insert on it must therefore take its number from the
    // class row and cannot borrow it from a child.
    DictionaryFixture::seed(
        "SMU2", {{{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "1"}, {"SMU2:NAME", "Общий"}},
                 {{"SMU2:BUKVA", "A"}, {"SMU2:TYP", "1"}, {"SMU2:CLA", "2"}, {"SMU2:NAME", "Особый"}}});
    DictionaryFixture::seed("SMU3", {{{"SMU3:BUKVA", "A"},
                                      {"SMU3:TYP", "1"},
                                      {"SMU3:CLA", "1"},
                                      {"SMU3:VID", "11"},
                                      {"SMU3:NAME", "Гемоглобин"},
                                      {"SMU3:COMM", "вид"},
                                      {"SMU3:ID", "id11"}},
                                     {{"SMU3:BUKVA", "A"},
                                      {"SMU3:TYP", "1"},
                                      {"SMU3:CLA", "1"},
                                      {"SMU3:VID", "12"},
                                      {"SMU3:NAME", "Лейкоциты"},
                                      {"SMU3:ID", "id12"}}});
}

// The tree's row (from 1) showing the text.
int rowOf(lib::DriverWindow& w, const std::string& text)
{
    // The whole text must match, including the padded number and the two spaces after it. Rows
    // under a contracted parent are not found, so the parents have to be expanded first.
    for (int r = 1; r <= w.rowCount("?Tree"); ++r)
        if (w.cell("?Tree", r, 1) == text)
            return r;
    // A missing row is recorded as a failure, but the test goes on with 0, which is no valid row.
    ADD_FAILURE() << "no row " << text;
    return 0;
}

// What the stand-in forms were called with: form, request, and for an insert the parent's number in
// the parent's buffer.
struct Calls {
    // An entry reads for example "UPSMU1 1 B": an insert of a type into section B. Changes and
    // deletes have no third part.
    std::vector<std::string> log;
    long response = 1;
};

void registerStandIns(std::shared_ptr<Calls> calls)
{
    // The arrays are static so that the registered functions can use them after this one has
    // returned. The index is the level of the form called: the class form, level 2, looks for its
    // parent in SMU1:TYP. Sections have no parent record, hence the empty first entry.
    static const char* parents[] = {"", "SMU0:BUKVA", "SMU1:TYP", "SMU2:CLA"};
    static const char* parentTables[] = {"", "SMU0", "SMU1", "SMU2"};
    for (int level = 0; level < 4; ++level) {
        const std::string name = "UPSMU" + std::to_string(level);
        lib::registerProcedure(name, [calls, level, name] {
            std::string entry = name + " " + std::to_string(glo::thread().REQUEST);
            // The parent is read from its table's buffer at the moment of the call, which is
            // exactly where the real form would look for it.
            if (level > 0 && glo::thread().REQUEST == 1)
                entry += " " + fieldText(table(parentTables[level]), parents[level]);
            calls->log.push_back(entry);
            glo::thread().RESPONSE = calls->response;
        });
    }
}

// The tree runs for real while the record forms are replaced, so these tests see which form the
// tree calls and what it does with the answer, without any record being written.
class WorksServicesTree : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seedClassifier();
        registerStandIns(calls);
    }
    void TearDown() override { tearDown(); }

    // Starts the tree as a caller on its own thread does, with the formula vocabulary's CompileFind
    // standing in: the kinds whose name is the typed text.
    lib::DriverWindow open(long request = 0)
    {
        // The Outcome pointer is copied into the function, so a test may put a new one in the
        // member without disturbing a tree already started.
        driver.start([out = out, request] {
            rt::currentBindings().bindProcedure("CompileFind", 3, [](std::span<const std::string> p) {
                // With an empty third argument the answer is a filter, for example (F = 'text')
                // for the field F and the typed text. Otherwise it is a fixed reply that holds no
                // filter.
                return p[2].empty() ? "(" + p[1] + " = '" + p[0] + "')" : std::string("Ok!\r\n");
            });
            // The two fields named last are noted in the Outcome when the tree returns, which is
            // how the select tests learn which kind was chosen.
            call(out, dict::TRSMU1, request, "SMU3", {}, {"SMU3:VID", "SMU3:ID"})();
        });
        return driver.window(TreeTitle);
    }
    // This gives what the user can see from top to bottom: at the start three rows, though more
    // records are seeded.
    static std::vector<std::string> texts(lib::DriverWindow& w, int column = 1)
    {
        std::vector<std::string> out;
        for (int r = 1; r <= w.rowCount("?Tree"); ++r)
            out.push_back(w.cell("?Tree", r, column));
        return out;
    }
    static int row(lib::DriverWindow& w, const std::string& text) { return rowOf(w, text); }
    // Opens the section, type and class of the kinds.
    static void openToKinds(lib::DriverWindow& w)
    {
        // The order matters, since a type's row appears only after its section is expanded, and a
        // class's row only after its type.
        w.expand("?Tree", row(w, "A.  Анализы"));
        w.expand("?Tree", row(w, "01  Кровь"));
        w.expand("?Tree", row(w, "01  Общий"));
    }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    // Members are destroyed in reverse order, so the driver goes first, while the objects that its
    // running function writes to still exist.
    WindowDriver driver;
};

TEST_F(WorksServicesTree, ShowsSectionsContractedUnderTheRootAndEachLevelsText)
{
    auto w = open();
    // The list's number, 3, is also the one by which cellStyle is asked about its cells.
    EXPECT_EQ(w.number("?Tree"), 3);
    EXPECT_EQ(w.number("?Find"), 4);
    EXPECT_EQ(w.number("?Select"), 5);
    EXPECT_EQ(w.text("?CounterLabel"), "Развернуто:");
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Работы и услуги", "A.  Анализы", "B.  Бактериология"}));
    EXPECT_EQ(texts(w, 2), (std::vector<std::string>{"", "раздел", ""}));
    // The counter agrees with the rows on show: the root and two contracted sections.
    EXPECT_EQ(w.text("?Counter"), "3");
    openToKinds(w);
    EXPECT_EQ(texts(w), (std::vector<std::string>{"Работы и услуги", "A.  Анализы", "01  Кровь", "01  Общий",
                                                  "0011  Гемоглобин", "0012  Лейкоциты", "02  Особый",
                                                  "02  Моча", "B.  Бактериология"}));
    EXPECT_EQ(w.cell("?Tree", 5, 2), "вид");
    // Row 5 is the first kind. Without a search it keeps the default background, in contrast to
    // the green one that a search gives.
    EXPECT_EQ(w.window().cellStyle(3, 5, 1).background, rt::DefaultColour);
    // Zoom in grows the list's font by two points; zoom out, on getting the focus, sets 8.
    const int size = w.font("?Tree").size;
    w.press("?ZoomIn");
    EXPECT_EQ(w.font("?Tree").size, size + 2);
    // The focus alone is enough here, and the size becomes 8 whatever it was before, so the two
    // zoom buttons do not mirror each other.
    w.focus("?ZoomOut");
    EXPECT_EQ(w.font("?Tree").size, 8);
    w.press("?Close");
    EXPECT_EQ(out->response, 0);
}

struct TreeLevelCase {
    const char* level;
    bool edits;
};

class WorksServicesTreeByLevel : public WorksServicesTree,
                                 public ::testing::WithParamInterface<TreeLevelCase> {};

TEST_P(WorksServicesTreeByLevel, ButtonsAndTheKeysAwayFromTheCentre)
{
    // The level has to be set before the tree opens, as the buttons are already hidden and renamed
    // when the window is first looked at.
    glo::process().LEVEL = GetParam().level;
    const bool edits = GetParam().edits;
    auto w = open();
    EXPECT_TRUE(w.hidden("?Select"));
    EXPECT_EQ(w.hidden("?Insert"), !edits);
    EXPECT_EQ(w.hidden("?Delete"), !edits);
    EXPECT_EQ(w.text("?Change"), edits ? "Изменить" : "Просмотр");
    openToKinds(w);
    w.choose("?Tree", row(w, "0012  Лейкоциты"));
    const int rows = w.rowCount("?Tree");
    // The forms are called whatever the level; away from the centre only a change counts.
    w.key("?Tree", rt::key::Delete);
    EXPECT_EQ(calls->log.back(), "UPSMU3 3");
    EXPECT_EQ(w.rowCount("?Tree"), edits ? rows - 1 : rows);
    w.press("?Change");
    // After the delete the selection must still be on a kind. Had it moved to a class, the entry
    // would name UPSMU2.
    EXPECT_EQ(calls->log.back(), "UPSMU3 2");
}

INSTANTIATE_TEST_SUITE_P(Levels, WorksServicesTreeByLevel,
                         ::testing::Values(TreeLevelCase{"CENTER", true}, TreeLevelCase{"CENTER1", false},
                                           TreeLevelCase{"REGION", false}, TreeLevelCase{"LPU", false}),
                         [](const auto& info) { return std::string(info.param.level); });

TEST_F(WorksServicesTree, InsertCallsTheFormOfTheLevelBelowWithItsParentInTheBuffer)
{
    calls->response = 2; // the forms are cancelled: nothing changes but the calls
    auto w = open();
    // Row 1 is the root. An insert there adds a section, and the entry has no parent.
    w.choose("?Tree", 1);
    w.press("?Insert");
    EXPECT_EQ(calls->log.back(), "UPSMU0 1");
    // Rows are looked up again by text before each choice, because expanding the tree moves them:
    // section B goes from row 3 to row 9.
    w.choose("?Tree", row(w, "B.  Бактериология"));
    w.press("?Insert");
    EXPECT_EQ(calls->log.back(), "UPSMU1 1 B");
    openToKinds(w);
    w.choose("?Tree", row(w, "02  Особый"));
    w.press("?Insert");
    // The final 2 is the number of the chosen class, although that class has no kinds yet.
    EXPECT_EQ(calls->log.back(), "UPSMU3 1 2");
    // On a kind: a kind of the same class.
    w.choose("?Tree", row(w, "0011  Гемоглобин"));
    w.press("?Insert");
    // The final 1 is the class above the kind and not the kind's own number, 11. The form called
    // is still that of a kind, as there is no level below.
    EXPECT_EQ(calls->log.back(), "UPSMU3 1 1");
}

TEST_F(WorksServicesTree, SelectModeReturnsOnlyAKind)
{
    // Request 4 opens the tree for choosing, which brings the Select button that the request 0 of
    // the other tests hides.
    auto w = open(4);
    EXPECT_FALSE(w.hidden("?Select"));
    w.choose("?Tree", row(w, "A.  Анализы"));
    w.press("?Select");
    EXPECT_TRUE(w.isOpen());
    openToKinds(w);
    w.choose("?Tree", row(w, "01  Общий"));
    // Section and class are tried by two different means, the button and Enter, and neither closes
    // the window. The double click on a kind then does.
    w.key("?Tree", rt::key::Enter);
    EXPECT_TRUE(w.isOpen());
    w.doubleClick("?Tree", row(w, "0012  Лейкоциты"));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["SMU3:VID"], "12");
    EXPECT_EQ(out->fields["SMU3:ID"], "id12");
}

TEST_F(WorksServicesTree, EnterOnAKindSelectsItAndCloseLeavesNoResponse)
{
    {
        auto w = open(4);
        openToKinds(w);
        w.choose("?Tree", row(w, "0011  Гемоглобин"));
        w.key("?Tree", rt::key::Enter);
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(out->fields["SMU3:ID"], "id11");
    }
    // A new Outcome is needed because the first selection left 1 in the old one, and the check for
    // 0 must see only the second run.
    out = std::make_shared<Outcome>();
    auto w = open(4);
    w.press("?Close");
    EXPECT_EQ(out->response, 0);
}

TEST_F(WorksServicesTree, SearchShowsTheKindsFoundGreenUnderOpenParents)
{
    auto w = open();
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "Лейкоциты").press("?Find");
    // Kind 0011 is gone because it does not match, while sections, types and classes remain even
    // where nothing was found under them.
    EXPECT_EQ(texts(w),
              (std::vector<std::string>{"Работы и услуги", "A.  Анализы", "01  Кровь", "01  Общий",
                                        "0012  Лейкоциты", "02  Особый", "02  Моча", "B.  Бактериология"}));
    EXPECT_EQ(w.window().cellStyle(3, row(w, "0012  Лейкоциты"), 1).background, 65280);
    // The coloured button tells the user that a search is in force. It goes back to 0 once the
    // whole tree is shown.
    EXPECT_EQ(w.textColour("?Find"), 16711680);
    // An empty search shows the whole tree open, and it stays open through a refresh.
    w.press("?Find");
    driver.window("Поисковое выражение").press("?All");
    const std::vector<std::string> all = {"Работы и услуги", "A.  Анализы",      "01  Кровь",
                                          "01  Общий",       "0011  Гемоглобин", "0012  Лейкоциты",
                                          "02  Особый",      "02  Моча",         "B.  Бактериология"};
    EXPECT_EQ(texts(w), all);
    EXPECT_EQ(w.textColour("?Find"), 0);
    // In this state the tree shows the same nine rows after a contract and after Ctrl+Left, so a
    // single branch cannot be closed.
    w.contract("?Tree", row(w, "01  Кровь"));
    EXPECT_EQ(texts(w), all);
    w.key("?Tree", rt::key::Ctrl + rt::key::Left);
    EXPECT_EQ(texts(w), all);
}

} // namespace

// ---- With the classifier's own forms ------------------------------------------------------------

class WorksServicesTreeWithForms : public ::testing::Test, protected DictionaryFixture {
protected:
    void SetUp() override
    {
        setUp();
        seedClassifier();
        // The links refer to kinds by identifier and in the opposite order to the kinds, so the
        // first link belongs to the second kind. Only a match by identifier picks the right one.
        seed("R2PMU", {{{"R2P:SYSMT", "1"}, {"R2P:ID", "id12"}}, {{"R2P:SYSMT", "2"}, {"R2P:ID", "id11"}}});
    }
    void TearDown() override { tearDown(); }
    // The tree is opened down to the kinds, since each of these tests begins on a row that an
    // opened branch shows or keeps in view.
    lib::DriverWindow open()
    {
        driver.start([out = out] { call(out, dict::TRSMU1, 0)(); });
        auto w = driver.window(TreeTitle);
        w.expand("?Tree", row(w, "A.  Анализы"));
        w.expand("?Tree", row(w, "01  Кровь"));
        w.expand("?Tree", row(w, "01  Общий"));
        return w;
    }
    static int row(lib::DriverWindow& w, const std::string& text) { return rowOf(w, text); }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    WindowDriver driver;
};

TEST_F(WorksServicesTreeWithForms, AKindAddedOnAKindIsNumberedInItsClassAndSelected)
{
    auto w = open();
    w.choose("?Tree", row(w, "0012  Лейкоциты"));
    w.press("?Insert");
    auto form = driver.window("Добавление записи");
    // The insert is made on kind 12, and class 1 ends there, so the next number is 13.
    EXPECT_EQ(form.text("?SMU3:VID"), "0013");
    form.type("?SMU3:NAME", "Тромбоциты").press("?OK");
    // The new row is not only added but chosen, so the user stays on the record just entered.
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "0013  Тромбоциты");
    w.press("?Close");
    const auto kinds = stored("SMU3", "SMU3:KNUM", {"SMU3:CLA", "SMU3:VID", "SMU3:ID"});
    ASSERT_EQ(kinds.size(), 3u);
    // "1|13|" takes five characters, and the remaining 32 are the identifier that the form made
    // itself, as nothing was typed for it.
    EXPECT_EQ(kinds[2].substr(0, 5), "1|13|");
    EXPECT_EQ(kinds[2].size(), 5u + 32u);
}

TEST_F(WorksServicesTreeWithForms, DeletingAKindTakesItsLinksAlong)
{
    auto w = open();
    w.choose("?Tree", row(w, "0012  Лейкоциты"));
    // The confirmation opens as soon as Delete is pressed, so its answer must be waiting
    // beforehand.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    w.press("?Delete");
    driver.verifyScriptDone();
    // The deleted row was the last kind of its class, and the choice moves to the kind before it.
    EXPECT_EQ(w.cell("?Tree", w.choice("?Tree"), 1), "0011  Гемоглобин");
    w.press("?Close");
    EXPECT_EQ(stored("SMU3", "SMU3:KNUM", {"SMU3:VID"}), std::vector<std::string>{"11"});
    // The link to id12 went with the kind, while the one to id11 stays because its kind does.
    EXPECT_EQ(stored("R2PMU", "R2P:KNUM", {"R2P:ID"}), std::vector<std::string>{"id11"});
}

TEST_F(WorksServicesTreeWithForms, AwayFromTheCentreTheKeysChangeNothing)
{
    glo::process().LEVEL = "LPU";
    auto w = open();
    w.choose("?Tree", row(w, "0012  Лейкоциты"));
    const int rows = w.rowCount("?Tree");
    w.key("?Tree", rt::key::Delete);
    w.key("?Tree", rt::key::Insert);
    // The tree's title being the only one shows that neither key opened a form or a question.
    EXPECT_EQ(driver.windowTitles(), std::vector<std::string>{TreeTitle});
    EXPECT_EQ(w.rowCount("?Tree"), rows);
    w.press("?Change");
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    form.press("?Cancel");
    w.press("?Close");
    EXPECT_EQ(stored("SMU3", "SMU3:KNUM", {"SMU3:VID"}), (std::vector<std::string>{"11", "12"}));
}

TEST_F(WorksServicesTreeWithForms, ASectionWithTypesIsNotDeletedAndTheTreeStays)
{
    auto w = open();
    // The texts are collected in a function called on the spot, which lets the list be constant.
    // It is compared row by row after the refused delete.
    const std::vector<std::string> before = [&] {
        std::vector<std::string> t;
        for (int r = 1; r <= w.rowCount("?Tree"); ++r)
            t.push_back(w.cell("?Tree", r, 1));
        return t;
    }();
    w.choose("?Tree", row(w, "A.  Анализы"));
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    w.press("?Delete");
    // The user's OK is not the last word: section A has types 1 and 2, so the delete is stopped
    // with warning 13 after the confirmation.
    auto warning = driver.window("Разрушение связей при удалении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(lib::WarningButton6);
    driver.verifyScriptDone();
    // The counts must agree before the loop, which would otherwise read past the end of the
    // earlier list. Rows count from 1 and the list from 0, hence r - 1.
    ASSERT_EQ(w.rowCount("?Tree"), int(before.size()));
    for (int r = 1; r <= w.rowCount("?Tree"); ++r)
        EXPECT_EQ(w.cell("?Tree", r, 1), before[std::size_t(r - 1)]);
    w.press("?Close");
    // Both tables are read, since a delete stopped halfway could leave the section in place and
    // still have removed its types.
    EXPECT_EQ(stored("SMU0", "SMU0:KCHAR", {"SMU0:BUKVA"}), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(stored("SMU1", "SMU1:KNUM", {"SMU1:TYP"}), (std::vector<std::string>{"1", "2"}));
}

// Another station renames the kind while the change form is open: the form's write finds the record
// changed and says so with warning 38, and the other station's text is kept.
TEST_F(WorksServicesTreeWithForms, AChangeAfterAnotherStationsChangeGivesWarning38)
{
    auto w = open();
    w.choose("?Tree", row(w, "0012  Лейкоциты"));
    w.press("?Change");
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.text("?SMU3:NAME"), "Лейкоциты");
    {
        const rt::TableDescription* kinds = data::tableByLabel("SMU3");
        ASSERT_NE(kinds, nullptr);
        const std::string name = data::tableFileName(data::tableNumber("SMU3"));
        // A session of its own makes this write that of another station. Going through the tree's
        // session would not give the form a foreign change to detect.
        rt::DataSession other;
        rt::TableCopy theirs(*kinds, other);
        // The file name holds two parts joined by a backslash and an exclamation mark. The second
        // part starts two characters after the mark: "X\!Y" gives X and Y.
        const std::size_t mark = name.find("\\!");
        ASSERT_EQ(theirs.open(name.substr(0, mark), name.substr(mark + 2)), 0);
        theirs.setStart(0);
        // The condition does all the work: it reads on until kind 12 or the end. The assertion
        // after the loop tells the two apart, so a wrong record is never overwritten.
        while (theirs.next() == 0 && fieldText(theirs, "SMU3:VID") != "12") {
        }
        ASSERT_EQ(fieldText(theirs, "SMU3:VID"), "12");
        theirs.record().setText("SMU3:NAME", "Их лейкоциты");
        // The write is complete before the form's OK, while the form still holds the record as it
        // was on opening, with "Лейкоциты".
        ASSERT_EQ(theirs.put(), 0);
    }
    form.type("?SMU3:NAME", "Мои лейкоциты").press("?OK");
    auto warning = driver.window("Ошибка при обновлении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "38");
    warning.press(lib::WarningButton6);
    // The form stays open on the record as read again.
    ASSERT_TRUE(form.isOpen());
    // The user's own text is replaced by the other station's, so a second attempt would start from
    // the current record.
    EXPECT_EQ(form.text("?SMU3:NAME"), "Их лейкоциты");
    form.press("?Cancel");
    w.press("?Close");
    // The table is read last, after the form and the tree have closed, to show that the text typed
    // here never reached it.
    EXPECT_EQ(stored("SMU3", "SMU3:KNUM", {"SMU3:VID", "SMU3:NAME"}),
              (std::vector<std::string>{"11|Гемоглобин", "12|Их лейкоциты"}));
}
