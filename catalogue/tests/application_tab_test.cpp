// The "Применение" tab of the device catalogue: the kind chosen, replaced and reset, the flags of
// the areas of use, the purposes' marks, and the tab away from the centre.
#include "catalogue/tests/catalogue_fixture.h"

#include "runtime/windows/window.h"

using namespace cataloguetest;

namespace applicationtabtest {

constexpr const char* Title = "Медицинские изделия";

// Opens the catalogue at "CENTER" over two products, two kinds, two areas and two purposes, with
// the kind's chooser replaced by a stub. A test sets chosen before pressing "?KindChoose" and
// reads from primed what the chooser was opened with.
class Application : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        glo::process().LEVEL = "CENTER";
        // Only product 2 starts with PINV 1, so a kind with PRMI 0 visibly clears it, while
        // product 1 serves as the untouched neighbour.
        seed("R1PROD", {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}},
                        {{"PRO:SYSMT", "2"}, {"PRO:NAME", "Бинт"}, {"PRO:PINV", "1"}}});
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Тонометр"}, {"BB4:PRMI", "1"}},
                     {{"BB4:V", "6"}, {"BB4:NAME", "Стетоскоп"}, {"BB4:PRMI", "0"}}});
        seed("BB6",
             {{{"B6:NUM", "1"}, {"B6:NAME", "Кардиология"}}, {{"B6:NUM", "2"}, {"B6:NAME", "Хирургия"}}});
        seed("BB7",
             {{{"B7:NUM", "1"}, {"B7:NAME", "Измерение"}}, {{"B7:NUM", "2"}, {"B7:NAME", "Наблюдение"}}});
        // Stands in for the user's choice: it notes the code found in the BB4 record on entry,
        // reads the chosen kind by its key so that the whole record is loaded, and sets RESPONSE
        // to 1 as the answer.
        lib::registerProcedure("BRBB4Q1", [this] {
            primed.push_back(fieldText(table("BB4"), "BB4:V"));
            rt::TableCopy& kinds = table("BB4");
            kinds.record().clear();
            kinds.record().setText("BB4:V", chosen);
            kinds.get(kinds.description().keyIndex("BB4:KVID"));
            glo::thread().RESPONSE = 1;
        });
        driver.start(call(out, {.procedure = "BRPRODSERT", .label = "R1PROD"}));
    }
    void TearDown() override
    {
        // LEVEL belongs to the process and would otherwise carry over into the next test.
        glo::process().LEVEL.clear();
        CatalogueFixture::TearDown();
    }
    // The stored records, read on a thread of the test's driver while the window stays open.
    std::vector<std::string> stored(const std::string& label, const std::string& key,
                                    const std::vector<std::string>& fields)
    {
        // Filled by reference and returned straight after start, so the read has to be finished
        // when start returns. Each string is one record with its fields joined by "|", as in "2|6"
        // for product 2 and kind 6. The name hides the fixture's own out.
        std::vector<std::string> out;
        driver.start([&] { out = storedHere(label, key, fields); });
        return out;
    }
    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
    std::string chosen;
    std::vector<std::string> primed;
};

TEST_F(Application, AKindIsChosenReplacedWithHistoryAndReset)
{
    auto w = driver.window(Title);
    w.choose("?SHEET2", "Применение").choose("?List", 2); // Бинт, accounted, without a kind
    w.press("?KindReset");                                // nothing to reset
    EXPECT_TRUE(stored("DV", "DV:KSYSMT", {"DV:SYSMT"}).empty());

    struct Step {
        const char* kind;
        std::vector<std::string> dv, history;
        const char* accounted;
        const char* shown;
    };
    const std::vector<Step> steps = {
        {"6", {"2|6"}, {}, "0", "Стетоскоп"},     // the first kind: no history; PRMI 0 clears the mark
        {"5", {"2|5"}, {"2|6"}, "1", "Тонометр"}, // another: the replaced kind kept
        {"5", {"2|5"}, {"2|6"}, "1", "Тонометр"}, // the same: nothing written
    };
    // The steps build on each other: 6 is stored first, then 5 replaces it and sends "2|6" to the
    // history, and choosing 5 again must leave all three tables as they were.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind);
        chosen = s.kind;
        w.press("?KindChoose");
        EXPECT_EQ(stored("DV", "DV:KSYSMT", {"DV:SYSMT", "DV:V"}), s.dv);
        EXPECT_EQ(stored("DVHIST", "DVH:KSYSMT", {"DVH:SYSMT", "DVH:V"}), s.history);
        // One string for each product in key order: the leading "0" is product 1, which no step
        // may change.
        EXPECT_EQ(stored("R1PROD", "PRO:KSYSMT", {"PRO:PINV"}), (std::vector<std::string>{"0", s.accounted}));
        EXPECT_EQ(w.text("?KindName"), s.shown);
        // The list shows the code after five blanks, so the leading blanks are part of the
        // comparison.
        EXPECT_EQ(std::string(rt::clip(w.cell("?List", 2, 14))), std::string("     ") + s.kind);
    }
    // The chooser opens on the product's current kind: 0 while there is none, then 6, then 5.
    // Three entries also show that the reset pressed at the start did not open it.
    EXPECT_EQ(primed, (std::vector<std::string>{"0", "6", "5"}));

    // "Сброс": the kind gone, no history, the accounting mark kept.
    w.press("?KindReset");
    EXPECT_TRUE(stored("DV", "DV:KSYSMT", {"DV:SYSMT"}).empty());
    // The 6 comes from the earlier replacement; the 5 just removed is not added to it.
    EXPECT_EQ(stored("DVHIST", "DVH:KSYSMT", {"DVH:V"}), std::vector<std::string>{"6"});
    EXPECT_EQ(stored("R1PROD", "PRO:KSYSMT", {"PRO:PINV"}), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(w.text("?KindName"), "");
    w.press("?Close");
    driver.run();
}

// An area's link record lives while at least one of its flags is set: the first flag creates it,
// the second joins the same record, and it goes only with the last one.
TEST_F(Application, TheLastFlagClearedRemovesTheArea)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).choose("?SHEET2", "Применение");
    w.choose("?Areas", 2).press("?TYP1");
    w.choose("?Areas", 2).press("?TYP3");
    EXPECT_EQ(stored("BB6P", "B6P:KSYS", {"B6P:NUM", "B6P:TYP1", "B6P:TYP3"}),
              std::vector<std::string>{"2|1|1"});
    w.press("?AreasMarked");
    EXPECT_EQ(column(w, "?Areas", 6), std::vector<std::string>{"Хирургия"});
    // With only marked areas listed, "Хирургия" has moved from row 2 to row 1. It is still there
    // for the second press because TYP3 remains set after TYP1 is cleared.
    w.choose("?Areas", 1).press("?TYP1");
    w.choose("?Areas", 1).press("?TYP3");
    EXPECT_TRUE(stored("BB6P", "B6P:KSYS", {"B6P:NUM"}).empty());
    EXPECT_EQ(w.rowCount("?Areas"), 0);
    w.press("?Close");
    driver.run();
}

// One button both adds and removes the mark. Purpose 2 is marked from row 2 but unmarked from row
// 1, since the filter leaves it alone in the list.
TEST_F(Application, PurposesAreMarkedAndUnmarked)
{
    auto w = driver.window(Title);
    w.choose("?List", 1).choose("?SHEET2", "Применение");
    w.choose("?Purposes", 2).press("?PurposeMark");
    EXPECT_EQ(stored("BB7P", "B7P:KSYS", {"B7P:SYSMT", "B7P:NUM"}), std::vector<std::string>{"1|2"});
    w.press("?PurposesMarked");
    EXPECT_EQ(column(w, "?Purposes"), std::vector<std::string>{"Наблюдение"});
    w.choose("?Purposes", 1).press("?PurposeMark");
    EXPECT_TRUE(stored("BB7P", "B7P:KSYS", {"B7P:NUM"}).empty());
    w.press("?Close");
    driver.run();
}

// Calls CatalogueFixture::SetUp directly, because Application's would set "CENTER" and start the
// catalogue itself. LEVEL has to be set before driver.start. No chooser is registered, as the
// buttons that would open it are expected to be disabled; the inherited TearDown still clears
// LEVEL.
class ApplicationAtRegion : public Application {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        glo::process().LEVEL = "REGION";
        seed("R1PROD", {{{"PRO:SYSMT", "1"}, {"PRO:NAME", "Аппарат"}}});
        seed("BB6", {{{"B6:NUM", "1"}, {"B6:NAME", "Кардиология"}}});
        driver.start(call(out, {.procedure = "BRPRODSERT", .label = "R1PROD"}));
    }
};

TEST_F(ApplicationAtRegion, KindButtonsDisabledAndMarksHidden)
{
    auto w = driver.window(Title);
    EXPECT_FALSE(w.enabled("?KindChoose"));
    EXPECT_FALSE(w.enabled("?KindReset"));
    for (const char* hidden : {"?TYP1", "?TYP2", "?TYP3", "?TYP4", "?TYP5", "?AreaMarkLabel", "?PurposeMark"})
        EXPECT_TRUE(w.hidden(hidden)) << hidden;
    // Columns 1 to 4 must be hidden and column 5 is the first to stay. The filter "?AreasMarked"
    // stays too, as it changes only what is listed.
    for (int column = 1; column <= 4; ++column)
        EXPECT_TRUE(w.window().columnHidden(w.number("?Areas"), column));
    EXPECT_FALSE(w.window().columnHidden(w.number("?Areas"), 5));
    EXPECT_FALSE(w.hidden("?AreasMarked"));
    w.press("?Close");
    driver.run();
}

} // namespace applicationtabtest
