// The regional and agency procurement programmes through their windows: a new programme's code and
// order, an item's price, sum and quantity, the total against the funding volume, the marks and
// deletes and moves of the tree, and the choice of a programme of each kind.
#include "region/tests/region_fixture.h"

#include "library/globals/globals.h"

#include <algorithm>
#include <tuple>

using namespace regiontest;
using lib::WindowDriver;

namespace programmes_test {

// The forms take this title after request 1 and the Change title after request 2; at the level
// "LPU" request 2 gives "Просмотр" instead.
constexpr const char* Insert = "Добавление записи";
constexpr const char* Change = "Редактирование записи";
constexpr const char* TreeTitle = "Программы закупки";
// The choice has the same title for the three kinds of programme, so the tests tell the kind by
// the number of the open sheet.
constexpr const char* ChoiceTitle = "Программа закупки. Федеральная по регионам и ведомствам";
// The delete form asks this after the answer no to the tree's own question. Both questions have
// the title "Подтвердите удаление", so the text is what tells them apart.
constexpr const char* FormQuestion = "Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?";
constexpr const char* RangeWarning = "Неправильный диапазон";
constexpr int WarningOk = 6; // the OK button of a standard warning
// The colour has blue in the high byte and red in the low one, so 0x0000FF is pure red here and
// not blue.
constexpr int Red = 0x0000FF;

// The tree's question whether to mark the programme: yes marks it, no opens its delete form.
void answerMark(WindowDriver& driver, bool yes)
{
    // The call waits for the question, so it comes after the press of the delete button. With the
    // answer no, a message of the delete form has to be expected before this call, because the
    // answer is what brings it up.
    auto question = driver.window("Подтвердите удаление");
    EXPECT_EQ(question.value("?VIEW"), "Вы действительно хотите пометить как удаленное?");
    question.press(yes ? "?OK" : "?CANCEL");
}

// Does for a tree of any name what treeTexts of the fixture does for "?Q:BR"; the agencies and the
// sheets of the choice have trees of their own. Rows count from 1, while the vector returned
// counts from 0.
std::vector<std::string> treeTextsOf(lib::DriverWindow& w, const std::string& tree)
{
    std::vector<std::string> out;
    for (int r = 1; r <= w.rowCount(tree); ++r)
        out.push_back(w.cell(tree, r, 1));
    return out;
}

// A programme is known by its owner and its code. F3:R holds the owner, a region code such as 77
// or an agency code such as 1300, and the items repeat owner and code in F3V:R and F3V:COD. The
// tests seed such records, run a procedure on the driver's thread, work its windows and then
// compare the stored rows.
class Programmes : public RegionFixture {
protected:
    void SetUp() override
    {
        RegionFixture::SetUp();
        seed("AA_R1", {{{"AAR1:GAI", "77"}, {"AAR1:NAME", "Москва"}},
                       {{"AAR1:GAI", "78"}, {"AAR1:NAME", "Санкт-Петербург"}}});
        // Минобороны gets no programme in these tests: the tree has to show it all the same, and
        // the choice has to leave it out.
        seed("S11OKOGU", {{{"S11U:OKOGU", "1300"}, {"S11U:NAME", "Минздрав"}},
                          {{"S11U:OKOGU", "1400"}, {"S11U:NAME", "Минобороны"}}});
    }
    void TearDown() override
    {
        // LEVEL belongs to the process and not to the test, so a level such as "LPU" would
        // otherwise still be there when the next test starts.
        glo::process().LEVEL.clear();
        RegionFixture::TearDown();
    }
    // F3:DEL, F3:NS and F3:PRV are not filled, so an unmarked programme reads back with an empty
    // F3:DEL.
    static Values programme(const std::string& owner, const std::string& code, const std::string& order,
                            const std::string& name, const std::string& volume = "0")
    {
        return {{"F3:R", owner}, {"F3:COD", code}, {"F3:PP", order}, {"F3:NAME", name}, {"F3:OBF", volume}};
    }
    // The item goes under Moscow's programme of the given code. The sum is stored as given and not
    // worked out here, so the caller passes one that fits, as 3 of 100 and 300.
    static Values item(const std::string& code, const std::string& name, const std::string& quantity,
                       const std::string& price, const std::string& sum)
    {
        return {{"F3V:R", "77"},       {"F3V:COD", code},   {"F3V:NAME", name},
                {"F3V:KOL", quantity}, {"F3V:CENA", price}, {"F3V:SUMM", sum}};
    }
    // Two programmes of Moscow, the first with an item, and one of the health ministry.
    static void seedProgrammes()
    {
        // Moscow and the ministry both have a programme with the code 1, so code that looks a
        // programme up without its owner would mix them.
        seed("FIN3", {programme("77", "1", "1", "Аппараты", "1500.5"), programme("77", "2", "2", "Томографы"),
                      programme("1300", "1", "1", "Ведомственная", "1500.5")});
        seed("FIN3V", {item("1", "Рентген", "3", "100", "300")});
    }
    static std::vector<std::string> programmeRows()
    {
        // The key puts owner 77 before 1300 and then goes by code, so after seedProgrammes the row
        // with index 1 is Томографы. A marked programme ends in "|1", an unmarked one in a bare
        // "|".
        return stored("FIN3", "F3:KCOD", {"F3:R", "F3:COD", "F3:PP", "F3:NAME", "F3:DEL"});
    }
    // Opens a form on the stored record of the table found by its key (the programme in FIN3 for an
    // item as well).
    static rt::Procedure onStored(std::shared_ptr<Outcome> out, std::string procedure, long request,
                                  std::string label, std::string key, Values values)
    {
        // The captures are copies because the procedure runs after this function has returned, on
        // a thread of the driver.
        return [=] {
            data::TableDirectory("", "FIN3", 1, 0);
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& t = table(label);
            // Clearing first keeps values of an earlier record out of the key fields that the
            // caller does not give.
            t.record().clear();
            for (const auto& [field, value] : values)
                t.record().setText(field, value);
            // A failed read leaves the lambda at once: the form is not called on a wrong record,
            // and the response stays at -1.
            ASSERT_EQ(t.get(t.description().keyIndex(key)), 0);
            glo::thread().REQUEST = request;
            lib::callProcedure(procedure);
            out->response = glo::thread().RESPONSE;
        };
    }
    static rt::Procedure newItem(std::shared_ptr<Outcome> out, const std::string& code)
    {
        // The new item learns its programme from the FIN3 buffer, where the owner and the code are
        // filled in without reading the record.
        return caller(out, "UPFIN3V", 1, "1", {{"FIN3", {{"F3:R", "77"}, {"F3:COD", code}}}});
    }
};

// The mode says whose programme is added, "1" a region's and "2" an agency's, and it comes back as
// the last part of the expected row, PRV.
struct CodeCase {
    const char* name;
    const char* mode;
    const char* owner; // the owner's field and value in its buffer
    const char* ownerValue;
    const char* expected; // R|COD|PP|PRV of the new programme
};

class NewProgrammes : public Programmes, public ::testing::WithParamInterface<CodeCase> {};

// Code and order both come from the owner's highest code. Moscow's one programme has code 1 and
// order 7, so the new one gets 2 and 2; counting on from the highest order would give 8.
TEST_P(NewProgrammes, TakeTheOwnersHighestCodePlusOneAsCodeAndOrder)
{
    const CodeCase& c = GetParam();
    // Moscow's programme 1 was moved to the order 7; programme 5 belongs to Saint Petersburg.
    seed("FIN3", {programme("77", "1", "7", "Первая"), programme("78", "5", "1", "Другая")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The prefix of the field tells which table's buffer holds the owner: "AAR1:GAI" belongs to
    // AA_R1, and "S11U:OKOGU" to S11OKOGU.
    const std::string table = std::string(c.owner).substr(0, 4) == "AAR1" ? "AA_R1" : "S11OKOGU";
    driver.start(caller(out, "UPFIN3", 1, c.mode, {{table, {{c.owner, c.ownerValue}}}}));
    // Just the name is typed, so the code, order and kind found in the stored row were filled in
    // by the form.
    driver.window(Insert).type("?F3:NAME", "Новая").press("?OK");
    EXPECT_EQ(out->response, 1);
    const auto rows = stored("FIN3", "F3:KNAME", {"F3:NAME", "F3:R", "F3:COD", "F3:PP", "F3:PRV"});
    // The whole row is searched for, so the place the name takes among the other programmes does
    // not matter.
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::string("Новая|") + c.expected), rows.end())
        << ::testing::PrintToString(rows);
}

// The owners 76 and 79 lie on either side of those with programmes. For 79 the nearest record
// below is Saint Petersburg's programme 5, so a search back for the highest code that ignored the
// owner would give 6 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewProgrammes,
    ::testing::Values(CodeCase{"NextOfTheRegion", "1", "AAR1:GAI", "77", "77|2|2|1"},
                      CodeCase{"FirstOfTheRegion", "1", "AAR1:GAI", "76", "76|1|1|1"},
                      CodeCase{"FirstAfterAnotherOwner", "1", "AAR1:GAI", "79", "79|1|1|1"},
                      CodeCase{"FirstOfTheAgency", "2", "S11U:OKOGU", "1300", "1300|1|1|2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The last two fields are what the form shows once the quantity and then the price or the sum have
// been entered.
struct ItemCase {
    const char* name;
    const char* quantity;
    const char* price; // typed when not empty
    const char* sum;   // typed when not empty, after the price
    const char* shownPrice;
    const char* shownSum;
};

class ItemAmounts : public Programmes, public ::testing::WithParamInterface<ItemCase> {};

// Whichever of price and sum is typed last sets the other through the quantity. The form is
// cancelled at the end, so this checks the amounts on the screen and not the stored item.
TEST_P(ItemAmounts, PriceTimesQuantityIsTheSumAndTheSumGivesThePrice)
{
    const ItemCase& c = GetParam();
    seed("FIN3", {programme("77", "1", "1", "Аппараты", "1000")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(newItem(out, "1"));
    auto form = driver.window(Insert);
    form.type("?F3V:KOL", c.quantity);
    // Zero is out of range and brings the warning as soon as the field is left; it has to be
    // answered before the next field can be typed.
    if (std::string(c.quantity) == "0")
        driver.window(RangeWarning).press(WarningOk);
    if (*c.price)
        form.type("?F3V:CENA", c.price);
    if (*c.sum)
        form.type("?F3V:SUMM", c.sum);
    EXPECT_EQ(form.value("?F3V:CENA"), c.shownPrice);
    EXPECT_EQ(form.value("?F3V:SUMM"), c.shownSum);
    form.press("Отменить");
}

// 3 times 100 gives the sum 300, and 450 over 3 gives the price 150. With the quantity 0 there is
// nothing to divide by: the price stays 0 and the typed sum 450 is kept.
INSTANTIATE_TEST_SUITE_P(Cases, ItemAmounts,
                         ::testing::Values(ItemCase{"ThreeTimesAHundred", "3", "100", "", "100", "300"},
                                           ItemCase{"SumOverThree", "3", "", "450", "150", "450"},
                                           ItemCase{"NoQuantity", "0", "", "450", "0", "450"}),
                         [](const auto& info) { return std::string(info.param.name); });

class Quantities : public Programmes, public ::testing::WithParamInterface<const char*> {};

// Both are taken by the five-digit entry (10000 fits it without a thousands separator) and refused by
// the range check, on leaving the field and again on OK.
TEST_P(Quantities, OutsideOneTo9999AreRefusedOnTheQuantity)
{
    seed("FIN3", {programme("77", "1", "1", "Аппараты", "1000")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(newItem(out, "1"));
    auto form = driver.window(Insert);
    form.type("?F3V:KOL", GetParam());
    driver.window(RangeWarning).press(WarningOk);
    driver.verifyScriptDone();
    // After the warning the focus is back on the quantity, so the user can correct it at once.
    EXPECT_TRUE(form.widget("?F3V:KOL")->hasFocus());
    // The value is still the refused one, so OK has to run into the same check and must not save.
    form.press("?OK");
    driver.window(RangeWarning).press(WarningOk);
    EXPECT_TRUE(form.isOpen());
    form.press("Отменить");
    // Two warnings and a cancel leave no item behind.
    EXPECT_TRUE(stored("FIN3V", "F3V:KCOD", {"F3V:NAME"}).empty());
}

// These are the nearest values outside the range on both sides, as 1 and 9999 are still allowed.
INSTANTIATE_TEST_SUITE_P(Cases, Quantities, ::testing::Values("0", "10000"));

// The volume is a limit that warns and does not block. The figures lie close to it: the total goes
// from 0.99 below 1000000 to 0.01 above, so a comparison in whole units would miss the excess.
TEST_F(Programmes, ATotalAboveTheVolumeWarnsAndTheItemIsSaved)
{
    seed("FIN3", {programme("77", "1", "1", "Аппараты", "1000000")});
    seed("FIN3V", {item("1", "Рентген", "1", "999999.01", "999999.01")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    // The item's key needs three parts, the owner, the programme's code and the name.
    driver.start(onStored(out, "UPFIN3V", 2, "FIN3V", "F3V:KCOD",
                          {{"F3V:R", "77"}, {"F3V:COD", "1"}, {"F3V:NAME", "Рентген"}}));
    auto form = driver.window(Change);
    EXPECT_EQ(form.text("?TOTAL"), "999999.01");
    form.type("?F3V:CENA", "1000000.01");
    // The total takes the new sum in place of the old one of the same item. Adding it to the
    // stored sum would show 1999999.02.
    EXPECT_EQ(form.text("?TOTAL"), "1000000.01");
    // The message comes up while OK is being handled, so the answer to it is prepared before the
    // press.
    driver.expectMessage("Сумма превышает объем финансирования!", "OK");
    form.press("?OK");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(stored("FIN3V", "F3V:KCOD", {"F3V:SUMM"}), std::vector<std::string>{"1000000.01"});
}

// Below the heading come the owners, their programmes with the volume in the last column, and the
// items with quantity, price and sum. An owner without programmes has its row too, as
// Санкт-Петербург and Минобороны do.
TEST_F(Programmes, TheTreeShowsRegionsAndAgenciesWithTheirProgrammes)
{
    seedProgrammes();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRFIN3", 0, ""));
    auto w = driver.window(TreeTitle);
    EXPECT_EQ(w.rows("?Q:BR"), (std::vector<std::vector<std::string>>{{"Регион", "", "", ""},
                                                                      {"Москва", "", "", ""},
                                                                      {"Аппараты", "", "", "1500.5"},
                                                                      {"Рентген", "3", "100", "300"},
                                                                      {"Томографы", "", "", "0"},
                                                                      {"Санкт-Петербург", "", "", ""}}));
    // The same stored volume 1500.5 is shown here with two decimals, while the regions' tree shows
    // it as 1500.5.
    EXPECT_EQ(w.rows("?Q:BR:2"), (std::vector<std::vector<std::string>>{{"Ведомства", "", "", ""},
                                                                        {"Минздрав", "", "", ""},
                                                                        {"Ведомственная", "", "", "1500.50"},
                                                                        {"Минобороны", "", "", ""}}));
    w.press("?CLOSE");
    // Closing the tree gives the response 2, where a completed form gives 1.
    EXPECT_EQ(out->response, 2);
}

// Marking sets F3:DEL and keeps the record: the programme is hidden until "?SHOWDEL" is checked
// and then shown in red.
TEST_F(Programmes, AMarkedProgrammeLeavesTheTreeAndComesBackInRed)
{
    seedProgrammes();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRFIN3", 0, ""));
    auto w = driver.window(TreeTitle);
    w.choose("?Q:BR", rowOf(w, "Томографы")).press("?BDEL");
    answerMark(driver, true);
    const auto texts = treeTexts(w);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Томографы"), 0);
    w.check("?SHOWDEL");
    // The row is looked up again because hiding and showing the programme changes the rows of the
    // tree.
    const int row = rowOf(w, "Томографы");
    EXPECT_EQ(w.rowTextColour("?Q:BR", row), Red);
    // A marked programme is not asked about again.
    w.choose("?Q:BR", row).press("?BDEL");
    EXPECT_FALSE(driver.hasWindow("Подтвердите удаление"));
    EXPECT_EQ(rowOf(w, "Томографы"), row);
    w.press("?CLOSE");
    // The second press on the delete button has neither erased the programme nor taken the mark
    // away.
    EXPECT_EQ(programmeRows()[1], "77|2|2|Томографы|1");
}

// The answer no leads to a real delete, which the delete form refuses when items hang on the
// programme.
TEST_F(Programmes, NoToTheMarkDeletesAProgrammeWithoutItemsOnly)
{
    seedProgrammes();
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRFIN3", 0, ""));
    auto w = driver.window(TreeTitle);
    w.choose("?Q:BR", rowOf(w, "Томографы")).press("?BDEL");
    // Expected before answerMark, since that answer opens the form which asks this.
    driver.expectMessage(FormQuestion, "OK", "Подтвердите удаление");
    answerMark(driver, false);
    auto texts = treeTexts(w);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Томографы"), 0);
    w.choose("?Q:BR", rowOf(w, "Аппараты")).press("?BDEL");
    driver.expectMessage(FormQuestion, "OK", "Подтвердите удаление");
    answerMark(driver, false);
    // Its items keep it.
    driver.window("Разрушение связей при удалении записи").press(WarningOk);
    texts = treeTexts(w);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Аппараты"), 1);
    w.press("?CLOSE");
    // Томографы is gone from the table and not just marked, and Аппараты is neither deleted nor
    // marked.
    EXPECT_EQ(programmeRows(), (std::vector<std::string>{"77|1|1|Аппараты|", "1300|1|1|Ведомственная|"}));
}

// A move trades places with the neighbour, and the selection goes along with the programme, so the
// button can be pressed again without choosing the row anew.
TEST_F(Programmes, AProgrammeMovesUpAndDownWithinItsOwner)
{
    seed("FIN3", {programme("1300", "1", "1", "Первая"), programme("1300", "2", "2", "Вторая"),
                  programme("1300", "3", "3", "Третья")});
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(caller(out, "TRFIN3", 0, ""));
    auto w = driver.window(TreeTitle);
    // The agencies' tree is on the second sheet, so that sheet is opened before its rows and
    // buttons are used.
    w.choose("?SHEET", 2);
    auto programmesShown = [&w] {
        const auto texts = treeTextsOf(w, "?Q:BR:2");
        // Rows 1 and 2 are the heading Ведомства and the owner Минздрав, so the three programmes
        // are rows 3 to 5, the indexes 2 to 4 here.
        return std::vector<std::string>(texts.begin() + 2, texts.begin() + 5);
    };
    // Row 5 is Третья; after one move up it is row 4, and after the second row 3.
    w.choose("?Q:BR:2", 5).press("?BUP:2");
    EXPECT_EQ(programmesShown(), (std::vector<std::string>{"Первая", "Третья", "Вторая"}));
    EXPECT_EQ(w.choice("?Q:BR:2"), 4);
    w.press("?BUP:2");
    EXPECT_EQ(programmesShown(), (std::vector<std::string>{"Третья", "Первая", "Вторая"}));
    EXPECT_EQ(w.choice("?Q:BR:2"), 3);
    w.press("?BDOWN:2");
    EXPECT_EQ(programmesShown(), (std::vector<std::string>{"Первая", "Третья", "Вторая"}));
    w.press("?CLOSE");
    // Read by F3:KPP, the table gives the order last seen in the tree, so the moves were stored
    // and not just shown.
    EXPECT_EQ(stored("FIN3", "F3:KPP", {"F3:NAME"}),
              (std::vector<std::string>{"Первая", "Третья", "Вторая"}));
}

// The choice: the hospital of Moscow under the health ministry.
class Choice : public Programmes {
protected:
    void SetUp() override
    {
        Programmes::SetUp();
        seedProgrammes();
        // Added to Moscow's two programmes as the third. F3:NS set to 1 is what makes it one that
        // may not be chosen.
        seed("FIN3",
             {{{"F3:R", "77"}, {"F3:COD", "3"}, {"F3:PP", "3"}, {"F3:NAME", "Запрещенная"}, {"F3:NS", "1"}}});
        seed("FIN2", {{{"F2:COD", "9"}, {"F2:PP", "1"}, {"F2:NAME", "Федеральная"}, {"F2:OBF", "10"}}});
    }
    // The hospital's buffer gives the region 77 and the agency 1300. The mode opens the sheet
    // numbered one higher: "0" opens sheet 1, "1" sheet 2 and "2" sheet 3. The table and fields
    // are what is read back after the choice, FIN2 for a federal programme and FIN3 for the
    // others.
    static rt::Procedure choose(std::shared_ptr<Outcome> out, const std::string& mode,
                                const std::string& table, std::vector<std::string> fields)
    {
        return caller(out, "BRFIN3R", 4, mode, {{"AA1", {{"AA1:GAI", "77"}, {"AA1:OKOGU", "1300"}}}}, table,
                      std::move(fields));
    }
};

TEST_F(Choice, ARegionalProgrammeIsChosenWithItsKind)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(choose(out, "1", "FIN3", {"F3:R", "F3:COD"}));
    auto w = driver.window(ChoiceTitle);
    EXPECT_EQ(w.choice("?SHEET"), 2);
    // Just the hospital's own region is listed, without Санкт-Петербург, and the items are left
    // out as well: Рентген has no row under Аппараты.
    EXPECT_EQ(treeTextsOf(w, "?Q:BR:2"),
              (std::vector<std::string>{"Москва", "Аппараты", "Томографы", "Запрещенная"}));
    // A programme that may not be chosen keeps the window open.
    w.choose("?Q:BR:2", 4).press("?BSEL:2");
    EXPECT_TRUE(w.isOpen());
    // Row 3 is Томографы, Moscow's programme with the code 2, as row 1 is the region itself.
    w.choose("?Q:BR:2", 3).press("?BSEL:2");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(glo::process().MODE, "1");
    EXPECT_EQ(out->fields["F3:R"], "77");
    EXPECT_EQ(out->fields["F3:COD"], "2");
}

// Минобороны is seeded without programmes and so has no row here, although the tree of TRFIN3 does
// show it.
TEST_F(Choice, OnlyAgenciesWithProgrammesAreListed)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(choose(out, "2", "FIN3", {"F3:R", "F3:COD"}));
    auto w = driver.window(ChoiceTitle);
    EXPECT_EQ(w.choice("?SHEET"), 3);
    EXPECT_EQ(treeTextsOf(w, "?Q:BR:3"), (std::vector<std::string>{"Минздрав", "Ведомственная"}));
    w.choose("?Q:BR:3", 2).press("?BSEL:3");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(glo::process().MODE, "2");
    EXPECT_EQ(out->fields["F3:R"], "1300");
}

// Federal programmes come from FIN2 and have no owner, so the first row is already a programme
// that can be chosen.
TEST_F(Choice, AFederalChoiceReturnsKindZero)
{
    auto out = std::make_shared<Outcome>();
    WindowDriver driver;
    driver.start(choose(out, "0", "FIN2", {"F2:COD"}));
    auto w = driver.window(ChoiceTitle);
    EXPECT_EQ(w.choice("?SHEET"), 1);
    EXPECT_EQ(w.cell("?Q:BR", 1, 1), "Федеральная");
    w.choose("?Q:BR", 1).press("?BSEL");
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(glo::process().MODE, "0");
    EXPECT_EQ(out->fields["F2:COD"], "9");
}

// At the level "LPU" a request for a change opens the form under the title "Просмотр" with OK
// hidden, for the programme and for the item alike.
TEST_F(Programmes, AtTheHospitalLevelTheFormsOnlyShow)
{
    seedProgrammes();
    glo::process().LEVEL = "LPU";
    // The tuple type is written out for both entries because a braced list in a range-for needs
    // elements of one stated type.
    for (const auto& [procedure, label, key, values] :
         {std::tuple<std::string, std::string, std::string, Values>{
              "UPFIN3", "FIN3", "F3:KCOD", {{"F3:R", "77"}, {"F3:COD", "1"}}},
          std::tuple<std::string, std::string, std::string, Values>{
              "UPFIN3V",
              "FIN3V",
              "F3V:KCOD",
              {{"F3V:R", "77"}, {"F3V:COD", "1"}, {"F3V:NAME", "Рентген"}}}}) {
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        driver.start(onStored(out, procedure, 2, label, key, values));
        auto form = driver.window("Просмотр");
        // The procedure's name in the message tells which of the two forms failed.
        EXPECT_TRUE(form.hidden("?OK")) << procedure;
        form.press("Отменить");
    }
}

} // namespace programmes_test
