// The requirement form and its quantity editor: the position of a new requirement, the kind chosen
// and written at once with its quantities, the quantities per hospital type each stored at once,
// and nothing written away from the centre.
#include "standards/quantity_editor.h"
#include "standards/requirements.h"
#include "standards/tests/standards_fixture.h"

#include "library/warnings/warning_content.h"

using namespace standardstest;
using lib::WindowDriver;
namespace qc = standards::quantityControl;

namespace requirements_test {

// The kind the kind picker's stand-in gives.
int nextKind = 0;

class Requirements : public ::testing::Test, protected StandardsFixture {
protected:
    void SetUp() override
    {
        setUp();
        // Type 300 carries B2:NS and so is a heading: the lists of free types must leave it out.
        seed("B2", {{{"B2:T", "100"}, {"B2:NAME", "Больница"}},
                    {{"B2:T", "200"}, {"B2:NAME", "Поликлиника"}},
                    {{"B2:T", "300"}, {"B2:NAME", "Группа"}, {"B2:NS", "1"}}});
        seed("BB3", {{{"BB3:RM", "1201"}, {"BB3:NAME", "Операционная"}}});
        // Three kinds are needed: 5 as the starting one, 8 as a free one to change to, and 7 as
        // one the workplace may already require.
        seed("BB4", {{{"BB4:V", "5"}, {"BB4:NAME", "Аппарат ИВЛ"}},
                     {{"BB4:V", "7"}, {"BB4:NAME", "Монитор"}},
                     {{"BB4:V", "8"}, {"BB4:NAME", "Дефибриллятор"}}});
        // Takes the place of the kind picker under the same procedure name. It puts just the
        // kind's number into the BB4 buffer and answers 1 for a choice made, without reading the
        // record, so the name shown on the form has to be looked up by the form. It does not open
        // BB4 itself and relies on its caller for that. The number is read at the moment of the
        // call, so a test sets nextKind just before pressing the button.
        lib::registerProcedure("BRBB4", [] {
            rt::TableCopy& t = table("BB4");
            t.record().clear();
            t.record().setInteger(t.description().fieldIndex("BB4:V"), nextKind);
            glo::thread().RESPONSE = 1;
        });
    }
    void TearDown() override { tearDown(); }
    // Reads the table once the form has closed. The overload taking the driver reads it while a
    // form is still open, which is how the tests show that a value was written before OK.
    static std::vector<std::string> requirements()
    {
        return StandardsFixture::stored("D1", "D1:KRMVID", {"D1:RM", "D1:VID", "D1:PP"});
    }
    static std::vector<std::string> quantities()
    {
        return StandardsFixture::stored("D1T", "D1T:KRMVID", {"D1T:VID", "D1T:TLPU", "D1T:KOL"});
    }
    static std::vector<std::string> quantities(WindowDriver& driver)
    {
        return storedNow(driver, "D1T", "D1T:KRMVID", {"D1T:VID", "D1T:TLPU", "D1T:KOL"});
    }
    static std::vector<std::string> requirements(WindowDriver& driver)
    {
        return storedNow(driver, "D1", "D1:KRMVID", {"D1:RM", "D1:VID", "D1:PP"});
    }
    // UPD1 on the requirement of workplace 1201 and that kind, as the equipment browse calls it.
    static std::function<void()> change(int kind, long request = glo::request::Change)
    {
        // The values are captured by copy, as the function runs later, when the driver starts it.
        return [=] {
            data::TableDirectory("", "D1", 1, 0);
            rt::TableCopy& t = table("D1");
            t.record().clear();
            t.record().setInteger(t.description().fieldIndex("D1:RM"), 1201);
            t.record().setInteger(t.description().fieldIndex("D1:VID"), kind);
            // The key needs both workplace and kind. The record has to be in the buffer before
            // UPD1 runs, because the form edits the record it finds there.
            ASSERT_EQ(t.get(t.description().keyIndex("D1:KRMVID")), 0);
            glo::thread().REQUEST = request;
            standards::UPD1();
            data::TableDirectory("", "D1", 0, 0);
        };
    }
    static void noKind(WindowDriver& driver)
    {
        auto box = driver.window("Сообщение");
        EXPECT_EQ(box.value("?TEXT"), "Вид не выбран!");
        box.close();
    }
};

TEST_F(Requirements, ANewRequirementTakesTheNextPositionAndNeedsAKind)
{
    struct Case {
        std::vector<Values> seeded;
        std::vector<std::string> after;
    };
    // The position is the highest one plus one: 1 when there are no requirements, 5 after an
    // existing 4. The expected rows follow the key of workplace and kind, so kind 5 comes before
    // kind 7 although its position is later.
    for (const Case& c : {Case{{}, {"1201|5|1"}}, Case{{{{"D1:RM", "1201"}, {"D1:VID", "7"}, {"D1:PP", "4"}}},
                                                       {"1201|5|5", "1201|7|4"}}}) {
        seed("D1", c.seeded);
        auto out = std::make_shared<Outcome>();
        WindowDriver driver;
        // The new requirement gets its workplace from the BB3 buffer loaded here; nothing on the
        // form is filled in for it.
        driver.start(call(out, "UPD1", glo::request::Insert, "BB3", {{"BB3:RM", "1201"}}));
        auto form = driver.window("Добавление записи");
        EXPECT_EQ(form.text("?Cancel"), "Отменить");
        // Without a kind both OK and adding a quantity are refused with the same message. The form
        // stays open each time, and no quantity row appears.
        form.press("?OK");
        noKind(driver);
        form.press(qc::Add);
        noKind(driver);
        EXPECT_EQ(form.rowCount(qc::Quantities), 0);
        nextKind = 5;
        form.press(standards::requirementControl::ChooseKind);
        EXPECT_EQ(form.value("?D1:VID"), "5");
        EXPECT_EQ(form.value("?BB4:NAME"), "Аппарат ИВЛ");
        form.press("?OK");
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
        EXPECT_EQ(out->response, 1);
        EXPECT_EQ(requirements(), c.after);
        // Clears the requirement just added, so that the second case computes its position from
        // its own seed.
        onThread([] {
            data::TableDirectory("", "D1", 1, 0);
            table("D1").empty();
            data::TableDirectory("", "D1", 0, 0);
        });
    }
}

TEST_F(Requirements, QuantitiesAreStoredAtOnce)
{
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "1"}}});
    // Type 100 already has a quantity, so type 200 is the only one left to offer.
    seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "100"}, {"D1T:KOL", "3"}}});
    WindowDriver driver;
    driver.start(change(5));
    auto form = driver.window("Редактирование записи");
    // For an existing requirement the button says "Закрыть", whereas for a new one it says
    // "Отменить"; by the end of this test it is pressed and takes nothing back.
    EXPECT_EQ(form.text("?Cancel"), "Закрыть");
    EXPECT_EQ(column(form, 3, qc::Quantities), std::vector<std::string>{"Больница"});
    // Types with a quantity and headings are not offered.
    EXPECT_EQ(column(form, 2, qc::FreeTypes), std::vector<std::string>{"Поликлиника"});
    // The field shows the quantity of the current row, here the first, without a choice being
    // made.
    EXPECT_EQ(form.value(qc::Quantity), "3");

    // Adding moves the type from one list to the other and stores it with quantity 1.
    form.choose(qc::FreeTypes, 1).press(qc::Add);
    EXPECT_EQ(column(form, 3, qc::Quantities), (std::vector<std::string>{"Больница", "Поликлиника"}));
    EXPECT_EQ(form.choice(qc::Quantities), 2); // the added type is current
    EXPECT_EQ(form.value(qc::Quantity), "1");
    EXPECT_EQ(form.rowCount(qc::FreeTypes), 0);
    EXPECT_EQ(quantities(driver), (std::vector<std::string>{"5|100|3", "5|200|1"}));

    form.choose(qc::Quantities, 2);
    // Two values in a row check that the list keeps its current row after each write. If the
    // choice fell back to row 1, the 6 would land on type 100.
    for (const char* value : {"4", "6"}) {
        form.focus(qc::Quantity).type(qc::Quantity, value);
        EXPECT_EQ(quantities(driver), (std::vector<std::string>{"5|100|3", std::string("5|200|") + value}));
        EXPECT_EQ(form.choice(qc::Quantities), 2);
    }
    // Removing a quantity deletes its record and offers the type again.
    form.choose(qc::Quantities, 1).press(qc::Remove);
    EXPECT_EQ(column(form, 2, qc::FreeTypes), std::vector<std::string>{"Больница"});
    EXPECT_EQ(column(form, 3, qc::Quantities), std::vector<std::string>{"Поликлиника"});
    form.press("?Cancel");
    // Stored without OK.
    EXPECT_EQ(quantities(), std::vector<std::string>{"5|200|6"});
}

TEST_F(Requirements, AnEmptyQuantityListShowsZeroAndWritesNothing)
{
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "1"}}});
    WindowDriver driver;
    driver.start(change(5));
    auto form = driver.window("Редактирование записи");
    EXPECT_EQ(form.value(qc::Quantity), "0");
    // With no row there is no record to take the number, so the typed 5 is dropped and the field
    // returns to 0.
    form.focus(qc::Quantity).type(qc::Quantity, "5");
    EXPECT_EQ(form.value(qc::Quantity), "0");
    form.press("?Cancel");
    EXPECT_TRUE(quantities().empty());
}

TEST_F(Requirements, ChoosingAnotherKindMovesTheQuantitiesAtOnce)
{
    // Kind 8 is free for this workplace and kind 7 is taken, which gives one change that succeeds
    // and one that is refused.
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "1"}},
                {{"D1:RM", "1201"}, {"D1:VID", "7"}, {"D1:PP", "2"}}});
    seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "100"}, {"D1T:KOL", "3"}}});
    WindowDriver driver;
    driver.start(change(5));
    auto form = driver.window("Редактирование записи");
    nextKind = 8;
    form.press(standards::requirementControl::ChooseKind);
    EXPECT_EQ(form.value("?BB4:NAME"), "Дефибриллятор");
    // The record of kind 5 becomes kind 8 and keeps position 1. It is listed after kind 7 now,
    // because the rows follow the kind in the key.
    EXPECT_EQ(requirements(driver), (std::vector<std::string>{"1201|7|2", "1201|8|1"}));
    // The kind is part of what ties a quantity to its requirement, so the quantities must be
    // rewritten with it; a row left at 5|100|3 would belong to no requirement.
    EXPECT_EQ(quantities(driver), std::vector<std::string>{"8|100|3"});
    EXPECT_EQ(column(form, 3, qc::Quantities), std::vector<std::string>{"Больница"});

    // A kind the workplace requires already: refused, the kind stays.
    nextKind = 7;
    form.press(standards::requirementControl::ChooseKind);
    auto warning = driver.window("Ошибка при обновлении записи");
    // The picker has already answered with 7 by now. The refused write must put 8 back in the
    // field, or the OK below would try the duplicate again.
    EXPECT_EQ(warning.text(lib::WarningNumberControl), "15");
    warning.press(lib::WarningButton6);
    EXPECT_EQ(form.value("?D1:VID"), "8");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    // Both requirements and the quantity are the same as before the refused choice.
    EXPECT_EQ(requirements(), (std::vector<std::string>{"1201|7|2", "1201|8|1"}));
    EXPECT_EQ(quantities(), std::vector<std::string>{"8|100|3"});
}

TEST_F(Requirements, AwayFromTheCentreNothingIsWritten)
{
    seed("D1", {{{"D1:RM", "1201"}, {"D1:VID", "5"}, {"D1:PP", "1"}}});
    seed("D1T", {{{"D1T:RM", "1201"}, {"D1T:VID", "5"}, {"D1T:TLPU", "100"}, {"D1T:KOL", "3"}}});
    glo::process().LEVEL = "REGION";
    WindowDriver driver;
    driver.start(change(5));
    // The request is still Change; the level alone turns the form into a viewing one.
    auto form = driver.window("Просмотр");
    EXPECT_TRUE(form.hidden("?OK"));
    EXPECT_FALSE(form.enabled(qc::Add));
    EXPECT_FALSE(form.enabled(qc::Remove));
    // The quantity field can still be addressed here, so the test types into it: the 9 has to give
    // way to the stored 3.
    form.focus(qc::Quantity).type(qc::Quantity, "9");
    EXPECT_EQ(form.value(qc::Quantity), "3");
    form.press("?Cancel");
    EXPECT_EQ(quantities(), std::vector<std::string>{"5|100|3"});
}

} // namespace requirements_test
