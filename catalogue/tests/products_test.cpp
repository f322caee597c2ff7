// The product card UPR1PROD, its twin UPAPROD1 and the selection list BRAPROD1.
#include "catalogue/tests/catalogue_fixture.h"

#include "library/memtables/memory_table.h"
#include "library/warnings/warning_content.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

#include <span>

using namespace cataloguetest;

namespace {

// Fields not named in more are simply not set, which is how a test seeds a blank OKP, date or
// user.
Values product(int number, const std::string& name, Values more = {})
{
    Values v = {{"PRO:SYSMT", std::to_string(number)}, {"PRO:NAME", name}};
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// Tests start the card or the list, work its windows by control name, call driver.run() and then
// compare the response in out and the rows from products(). The twin works through the alias APROD
// with the AP: prefix, but its writes land in the same stored table, so products() checks both.
class ProductCard : public CatalogueFixture {
protected:
    // The card by name with the request on the product of that number (0: a blank buffer).
    void open(const char* procedure, long request, int number, std::vector<std::string> read = {},
              std::string readFrom = {})
    {
        // The procedure name picks the prefix and the label. UPR1PROD with number 5 gives label
        // R1PROD, buffer PRO:SYSMT = 5 and key PRO:KSYSMT; UPAPROD1 gives APROD, AP:SYSMT = 5 and
        // AP:KSYSMT. With number 0 both buffer and key stay empty, as an insert into an empty
        // catalogue needs.
        const bool twin = std::string(procedure) == "UPAPROD1";
        const std::string p = twin ? "AP:" : "PRO:";
        Values buffer;
        if (number)
            buffer = {{p + "SYSMT", std::to_string(number)}};
        // call() returns a body for the driver to run. Tests that must prepare globals or buffers
        // first write their own body and invoke call(...)() inside it.
        driver.start(call(out, {.procedure = procedure,
                                .request = request,
                                .label = twin ? "APROD" : "R1PROD",
                                .buffer = buffer,
                                .readBy = number ? p + "KSYSMT" : "",
                                .read = std::move(read),
                                .readFrom = std::move(readFrom)}));
    }
    static std::vector<std::string> products(std::vector<std::string> fields = {"PRO:SYSMT", "PRO:OKP",
                                                                                "PRO:NAME", "PRO:USERID"})
    {
        return stored("R1PROD", "PRO:KSYSMT", fields);
    }

    std::shared_ptr<Outcome> out = std::make_shared<Outcome>();
};

TEST_F(ProductCard, ANewProductInAnEmptyCatalogueIsNumberOneWithOkpN1)
{
    open("UPR1PROD", 1, 0);
    auto form = driver.window("Добавление записи");
    // OKP is proposed before anything is typed: N followed by the new number, which is 1 because
    // no product is stored yet.
    EXPECT_EQ(form.value("?PRO:OKP"), "N1");
    form.type("?PRO:NAME", "Электрокардиограф").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(products(), std::vector<std::string>{"1|N1|Электрокардиограф|Иванов"});
}

TEST_F(ProductCard, ABlankOkpOfAnExistingProductIsWrittenOnOk)
{
    // The stored user and day are already the current ones, so OK has nothing to stamp. The
    // filled-in OKP is the only change, and it alone must lead to a write.
    seed("R1PROD", {product(1234, "Дефибриллятор",
                            {{"PRO:USERID", "Иванов"}, {"PRO:DAT", std::to_string(rt::today())}})});
    open("UPR1PROD", 2, 1234);
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value("?PRO:OKP"), "N1234");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(products(), std::vector<std::string>{"1234|N1234|Дефибриллятор|Иванов"});
}

TEST_F(ProductCard, ACopyGetsTheNextNumberAndKeepsEveryOtherField)
{
    // An OKP that does not follow the number shows that a copy keeps the code it was given:
    // product 6 has 555 too, not N6.
    seed("R1PROD", {product(5, "Дозатор", {{"PRO:OKP", "555"}, {"PRO:LNAME", "Д-1"}, {"PRO:SIMN", "1"}})});
    driver.start([out = out] {
        glo::thread().DUPREC = 1; // the catalogue leaves the selected product for an insert
        call(out, {.procedure = "UPR1PROD",
                   .request = 1,
                   .label = "R1PROD",
                   .buffer = {{"PRO:SYSMT", "5"}},
                   .readBy = "PRO:KSYSMT"})();
    });
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?PRO:NAME"), "Дозатор");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(products({"PRO:SYSMT", "PRO:OKP", "PRO:NAME", "PRO:LNAME", "PRO:SIMN"}),
              (std::vector<std::string>{"5|555|Дозатор|Д-1|1", "6|555|Дозатор|Д-1|1"}));
}

// daysAgo is the age of the stored date: 0 seeds today, 3 seeds today - 3. stampedToday says
// whether the date must be today's after OK.
struct ProductStampCase {
    const char* name;
    const char* user;
    int daysAgo;
    bool stampedToday;
};

class ProductStamp : public ProductCard, public ::testing::WithParamInterface<ProductStampCase> {};

TEST_P(ProductStamp, OkStampsTheDayAndUserOnlyWhenTheyChange)
{
    const auto today = rt::today();
    const std::string before = std::to_string(today - GetParam().daysAgo);
    seed("R1PROD",
         {product(3, "Тонометр", {{"PRO:OKP", "944"}, {"PRO:USERID", "Иванов"}, {"PRO:DAT", before}})});
    glo::currentUser().USERID = GetParam().user;
    open("UPR1PROD", 2, 3);
    // The card has to have read the product before the next body changes it. In the other order it
    // would hold the new name, and a write could not be told from no write.
    auto form = driver.window("Редактирование записи");
    // Another program changes the stored name meanwhile: only a write of the card puts it back.
    driver.start([] {
        data::TableDirectory("", "R1PROD", 1, 0);
        rt::TableCopy& t = table("R1PROD");
        t.record().clear();
        t.record().setText("PRO:SYSMT", "3");
        ASSERT_EQ(t.get(t.description().keyIndex("PRO:KSYSMT")), 0);
        t.record().setText("PRO:NAME", "Тонометр другой");
        ASSERT_EQ(t.put(), 0);
        data::TableDirectory("", "R1PROD", 0, 0);
    });
    form.press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    const std::string day = std::to_string(GetParam().stampedToday ? today : today - GetParam().daysAgo);
    // With daysAgo 0 nothing has changed, so OK writes nothing and "Тонометр другой" stays. With 3
    // the date moves from today - 3 to today, the card writes its record, and its own "Тонометр"
    // is back.
    const bool written = GetParam().stampedToday && GetParam().daysAgo != 0;
    EXPECT_EQ(products({"PRO:NAME", "PRO:USERID", "PRO:DAT"}),
              std::vector<std::string>{(written ? "Тонометр|" : "Тонометр другой|") +
                                       std::string(GetParam().user) + "|" + day});
}

INSTANTIATE_TEST_SUITE_P(Products, ProductStamp,
                         ::testing::Values(ProductStampCase{"SameUserSameDay", "Иванов", 0, true},
                                           ProductStampCase{"SameUserAnotherDay", "Иванов", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductCard, AwayFromTheCentreTheCardOnlyShowsAndItsLookupsWriteNothing)
{
    seed("R1PROD",
         {product(5, "Аппарат", {{"PRO:OKP", "55"}, {"PRO:SIMN", "1"}, {"PRO:VIDIZM", "Давление"}})});
    auto opened = std::make_shared<int>(0);
    lib::registerProcedure("BRSVIZ", [opened] {
        ++*opened;
        table("SVIZ").record().setText("SVIZ:VIDIZ", "Температура");
        glo::thread().RESPONSE = 1;
    });
    glo::process().LEVEL = "REGION";
    open("UPR1PROD", 2, 5);
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    // The lookup still works and changes the value in the card. OK is hidden and the card is left
    // by Cancel, so the stored row keeps "Давление".
    form.press("?BViz");
    EXPECT_EQ(*opened, 1);
    EXPECT_EQ(form.value("?PRO:VIDIZM"), "Температура");
    form.press("?Cancel");
    driver.run();
    EXPECT_EQ(out->response, 2);
    EXPECT_EQ(products({"PRO:OKP", "PRO:VIDIZM"}), std::vector<std::string>{"55|Давление"});
}

struct VerificationCase {
    const char* name;
    const char* kind; // RCI:VPOV
    bool intervalEnabled;
};

class ProductInstruments : public ProductCard, public ::testing::WithParamInterface<VerificationCase> {};

TEST_P(ProductInstruments, TheRegisterOfInstrumentsFillsSixFieldsAndTheIntervalFollowsTheKind)
{
    // The stored PRO:VPOV is 1, so the interval starts enabled. The "0" case therefore proves a
    // switch caused by the lookup, and the "1" case that the lookup does not switch it off
    // needlessly.
    seed("R1PROD",
         {product(6, "Анализатор",
                  {{"PRO:OKP", "66"}, {"PRO:SIMN", "1"}, {"PRO:VPOV", "1"}, {"PRO:PERIODP", "12"}})});
    const std::string kind = GetParam().kind;
    auto primed = std::make_shared<std::string>();
    lib::registerProcedure("BRR1REGCI", [primed, kind] {
        rt::Record& r = table("R1REGCI").record();
        *primed = fieldText(table("R1REGCI"), "RCI:REGNUM");
        // RCI:REGNUM goes to PRO:REGNC and RCI:VIDIZ to PRO:VIDIZM; the other four keep their
        // names. The interval 24 replaces the stored 12.
        r.setText("RCI:REGNUM", "12345-06");
        r.setText("RCI:CLAS", "0,5");
        r.setText("RCI:DIAP", "0-300");
        r.setText("RCI:PERIODP", "24");
        r.setText("RCI:VIDIZ", "Давление");
        r.setText("RCI:VPOV", kind);
        glo::thread().RESPONSE = 1;
    });
    open("UPR1PROD", 2, 6);
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.enabled("?PRO:PERIODP"));
    form.type("?PRO:REGNC", "111").press("?BRegci");
    EXPECT_EQ(*primed, "111");
    EXPECT_EQ(form.enabled("?PRO:PERIODP"), GetParam().intervalEnabled);
    EXPECT_EQ(form.enabled("?PeriodpUnit"), GetParam().intervalEnabled);
    form.press("?OK");
    driver.run();
    // The 24 is expected in both cases: a disabled interval is still stored.
    EXPECT_EQ(products({"PRO:REGNC", "PRO:CLAS", "PRO:DIAP", "PRO:PERIODP", "PRO:VIDIZM", "PRO:VPOV"}),
              std::vector<std::string>{"12345-06|0,5|0-300|24|Давление|" + kind});
}

INSTANTIATE_TEST_SUITE_P(Products, ProductInstruments,
                         ::testing::Values(VerificationCase{"Periodic", "1", true},
                                           VerificationCase{"Primary", "0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductCard, UntickingTheInstrumentMarkDisablesTheGroupAndKeepsItsValues)
{
    seed("R1PROD", {product(7, "Весы", {{"PRO:OKP", "77"}, {"PRO:SIMN", "1"}, {"PRO:CLAS", "III"}})});
    open("UPR1PROD", 2, 7);
    auto form = driver.window("Редактирование записи");
    EXPECT_TRUE(form.enabled("?PRO:CLAS"));
    form.check("?PRO:SIMN", false);
    EXPECT_FALSE(form.enabled("?PRO:CLAS"));
    EXPECT_FALSE(form.enabled("?BRegci"));
    form.press("?OK");
    driver.run();
    EXPECT_EQ(products({"PRO:SIMN", "PRO:CLAS"}), std::vector<std::string>{"0|III"});
}

// "Периодичность обслуживания" is a spin of two decimals: it takes 12.5 typed with a point or a
// comma, and refuses what its picture cannot show with a message naming the field, keeping 12.5.
TEST_F(ProductCard, TheServiceIntervalTakesADecimalAndRefusesWhatItCannotShow)
{
    seed("R1PROD", {product(9, "Насос", {{"PRO:OKP", "99"}, {"PRO:PERIODOB", "6"}})});
    open("UPR1PROD", 2, 9);
    auto form = driver.window("Редактирование записи");
    // text() gives the characters on the screen, formatted to two decimals, and value() the number
    // behind the control. So 6 shows as 6.00, and a value of 12.5 as 12.50.
    EXPECT_EQ(form.text("?PRO:PERIODOB"), "6.00");
    form.type("?PRO:PERIODOB", "12.5");
    EXPECT_EQ(form.text("?PRO:PERIODOB"), "12.50");
    // Three ways to fail: below the range, more digits than a 64-bit integer can hold, and one
    // decimal too many. The message for the second names no range.
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"-7", "Число -7 не помещается в поле \"Периодичность обслуживания\": допустимо от 0 до 99999"},
        {"99999999999999999999",
         "Число 99999999999999999999 не помещается в поле \"Периодичность обслуживания\""},
        {"12.555",
         "В поле \"Периодичность обслуживания\" допустимо не больше 2 знаков после запятой: 12.555"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        // Announced before typing, because the message comes up during type(). verifyScriptDone()
        // then makes each pass prove its own message, so that a missing one is not charged to the
        // next value.
        driver.expectMessage(r.message, "OK");
        form.type("?PRO:PERIODOB", r.typed);
        driver.verifyScriptDone();
        EXPECT_EQ(form.text("?PRO:PERIODOB"), r.typed); // left to be mended
        EXPECT_EQ(form.value("?PRO:PERIODOB"), "12.5");
    }
    form.type("?PRO:PERIODOB", "12,5");
    EXPECT_EQ(form.text("?PRO:PERIODOB"), "12.50");
    form.press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(products({"PRO:PERIODOB"}), std::vector<std::string>{"12.5"});
}

TEST_F(ProductCard, TheRegistrationLookupParksTheFirstMemoryTableAroundItsCall)
{
    seed("R1PROD", {product(8, "Кресло", {{"PRO:OKP", "88"}, {"PRO:REGNUM", "ФС 1"}})});
    auto seen = std::make_shared<std::vector<std::size_t>>();
    auto count = [seen] {
        seen->push_back(lib::memoryTable(0).size());
        seen->push_back(lib::memoryTable(1).size());
    };
    lib::registerProcedure("BRR1REG", [count] {
        count();
        glo::thread().RESPONSE = 1;
        // Read before the field is overwritten on the next line. A "?" in place of "ФС 2" would
        // show that the card did not pass its number to the lookup.
        const bool primed = fieldText(table("R1REG"), "RG:REGNUM") == "ФС 1";
        table("R1REG").record().setText("RG:REGNUM", primed ? "ФС 2" : "?");
    });
    driver.start([out = out, count] {
        // Table 0 gets two rows and table 1 gets one, so the sizes tell whose rows are where.
        // count() runs inside the lookup and again after the card has returned, noting table 0 and
        // then table 1 each time.
        lib::memoryTable(0).append(lib::MemoryRow{});
        lib::memoryTable(0).append(lib::MemoryRow{});
        lib::memoryTable(1).append(lib::MemoryRow{});
        call(out, {.procedure = "UPR1PROD",
                   .request = 2,
                   .label = "R1PROD",
                   .buffer = {{"PRO:SYSMT", "8"}},
                   .readBy = "PRO:KSYSMT"})();
        count();
    });
    auto form = driver.window("Редактирование записи");
    form.press("?BRegnum");
    EXPECT_EQ(form.value("?PRO:REGNUM"), "ФС 2");
    form.press("?OK");
    driver.run();
    // Inside the lookup table 0 is empty and table 1 holds its two rows, in place of the one row
    // table 1 had. After the card table 0 has its rows back and table 1 is empty, so a caller
    // cannot count on rows it left in table 1.
    EXPECT_EQ(*seen, (std::vector<std::size_t>{0, 2, 2, 0}));
    EXPECT_EQ(products({"PRO:REGNUM"}), std::vector<std::string>{"ФС 2"});
}

TEST_F(ProductCard, TheTwinChangesOnlyTheAliasRecordAndKeepsTheHiddenMarks)
{
    // The test changes none of PRO:DEL, PRO:SYSMTNEW and the 40-character PRO:ELNAME in the card,
    // so a write that loses or cuts one of them shows in the stored row.
    seed("R1PROD",
         {product(1, "Первый", {{"PRO:OKP", "11"}}), product(2, "Второй",
                                                             {{"PRO:OKP", "22"},
                                                              {"PRO:DEL", "1"},
                                                              {"PRO:SYSMTNEW", "1"},
                                                              {"PRO:ELNAME", std::string(40, 'M')}})});
    driver.start([out = out] {
        data::TableDirectory("", "R1PROD", 1, 0);
        // The fields are set without reading the record, so PRO:USERID is blank in this buffer. If
        // it is still blank after the card, the user's stamp went to the alias record and not
        // here.
        table("R1PROD").record().setText("PRO:SYSMT", "1");
        table("R1PROD").record().setText("PRO:NAME", "Первый");
        call(out, {.procedure = "UPAPROD1",
                   .request = 2,
                   .label = "APROD",
                   .buffer = {{"AP:SYSMT", "2"}},
                   .readBy = "AP:KSYSMT"})();
        out->fields["PRO:SYSMT"] = fieldText(table("R1PROD"), "PRO:SYSMT");
        out->fields["PRO:USERID"] = fieldText(table("R1PROD"), "PRO:USERID");
        data::TableDirectory("", "R1PROD", 0, 0);
    });
    auto form = driver.window("Редактирование записи");
    // controlNumber() gives a false value for these names: the twin does not have the controls at
    // all, rather than hiding them.
    EXPECT_FALSE(form.window().controlNumber("?AP:DEL"));
    EXPECT_FALSE(form.window().controlNumber("?BRegci"));
    EXPECT_FALSE(form.window().controlNumber("?AP:PRIMPL"));
    form.type("?AP:LNAME", "М-2").press("?OK");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["PRO:SYSMT"], "1");
    EXPECT_EQ(out->fields["PRO:USERID"], "");
    // Product 1 is untouched: its unset texts come back empty and the unset PRO:SYSMTNEW as 0.
    // Product 2 has the typed mark and the user's stamp beside its kept marks.
    EXPECT_EQ(products({"PRO:SYSMT", "PRO:LNAME", "PRO:DEL", "PRO:SYSMTNEW", "PRO:ELNAME", "PRO:USERID"}),
              (std::vector<std::string>{"1|||0||", "2|М-2|1|1|" + std::string(40, 'M') + "|Иванов"}));
}

// ---- BRAPROD1.

class ProductSelection : public ProductCard {
protected:
    void SetUp() override
    {
        ProductCard::SetUp();
        // One plain product, one with a ban in PRO:NPRIZ and one marked deleted. The list
        // therefore has two rows, "Аппарат" and "Бокс".
        seed("R1PROD", {product(1, "Аппарат", {{"PRO:LNAME", "А-1"}}),
                        product(2, "Бокс", {{"PRO:NPRIZ", "ФС 9"}}), product(3, "Весы", {{"PRO:DEL", "1"}})});
    }
    // primed is the product in the APROD buffer when the list opens, not the one chosen. The
    // choice comes back in out as AP:SYSMT.
    void select(int primed)
    {
        driver.start(call(out, {.procedure = "BRAPROD1",
                                .request = 4,
                                .label = "APROD",
                                .buffer = {{"AP:SYSMT", std::to_string(primed)}},
                                .readBy = "AP:KSYSMT",
                                .read = {"AP:SYSMT"}}));
    }
};

TEST_F(ProductSelection, ADeletedProductIsNeverListedEvenWhenPrimed)
{
    select(3);
    auto w = driver.window("Выбрать изделие");
    EXPECT_EQ(column(w, "?List"), (std::vector<std::string>{"Аппарат", "Бокс"}));
    EXPECT_TRUE(w.hidden("?Delete"));
    w.press("?Close");
    driver.run();
    EXPECT_EQ(out->response, 2);
}

TEST_F(ProductSelection, ABannedProductIsRedAndCanBeChosen)
{
    select(1);
    auto w = driver.window("Выбрать изделие");
    const int list = w.number("?List");
    // cellStyle() takes the row and then the column, both from 1. The first cell of the banned row
    // is red; the cell beside it and the one above are not.
    EXPECT_EQ(w.window().cellStyle(list, 2, 1).text, 255);
    EXPECT_NE(w.window().cellStyle(list, 2, 2).text, 255);
    EXPECT_NE(w.window().cellStyle(list, 1, 1).text, 255);
    w.choose("?List", 2).press("?Select");
    driver.run();
    EXPECT_EQ(out->response, 1);
    EXPECT_EQ(out->fields["AP:SYSMT"], "2");
}

TEST_F(ProductSelection, FindSearchesNameMarkAndVersion)
{
    auto fields = std::make_shared<std::string>();
    driver.start([out = out, fields] {
        // The formula vocabulary's CompileFind, as the program binds it, stands in here.
        rt::currentBindings().bindProcedure("CompileFind", 3, [fields](std::span<const std::string> p) {
            *fields = p[1];
            // An empty third argument gets the filter expression, a filled one gets "Ok!". The
            // expression is fixed and does not depend on the typed text.
            return p[2].empty() ? std::string("instring('А-1', clip(AP:LNAME), 1, 1) > 0")
                                : std::string("Ok!\r\n");
        });
        call(out, {.procedure = "BRAPROD1", .request = 4, .label = "APROD"})();
    });
    auto w = driver.window("Выбрать изделие");
    w.press("?Find");
    driver.window("Поисковое выражение").type("?Text", "А-1").press("?Find");
    EXPECT_EQ(column(w, "?List"), std::vector<std::string>{"Аппарат"});
    // The list above proves that the returned expression is applied. Which fields are searched is
    // proved here, by the second argument that was passed in.
    EXPECT_EQ(*fields, "clip(AP:NAME) & ' ' & clip(AP:LNAME) & ' ' & clip(AP:MOD)");
    w.press("?Close");
    driver.run();
}

TEST_F(ProductSelection, AwayFromTheCentreTheListChoosesNothingAndTheCardOnlyShows)
{
    glo::process().LEVEL = "REGION";
    select(1);
    auto w = driver.window("Выбрать изделие");
    EXPECT_TRUE(w.hidden("?Insert"));
    // The Insert button is hidden, so the key is tried as well: it must not open the card by
    // another way.
    w.key("?List", rt::key::Insert);
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    w.choose("?List", 1).press("?Select");
    EXPECT_TRUE(w.isOpen());
    w.press("?Change");
    auto card = driver.window("Просмотр");
    EXPECT_TRUE(card.hidden("?OK"));
    card.press("?Cancel");
    w.press("?Close");
    driver.run();
    EXPECT_EQ(out->response, 2);
}

TEST_F(ProductSelection, TheDeleteKeyAtTheCentreIsRefusedForAProductWithCertificates)
{
    // The certificate points to product 1 by PR1:SYSMT. The delete is confirmed first and only
    // then refused with warning 13.
    seed("PP1SERT", {{{"PR1:SYSMT", "1"}, {"PR1:ID", "1"}}});
    select(1);
    auto w = driver.window("Выбрать изделие");
    w.choose("?List", 1);
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK",
                         "Подтвердите удаление");
    w.key("?List", rt::key::Delete);
    auto warning = driver.window("Разрушение связей при удалении записи");
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "13");
    warning.press(6);
    w.press("?Close");
    driver.run();
    EXPECT_EQ(products({"PRO:SYSMT"}), (std::vector<std::string>{"1", "2", "3"}));
}

} // namespace
