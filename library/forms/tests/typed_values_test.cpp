// What a user types into a record form is stored as shown or refused: each kind of field takes no
// more than it holds (a number its range, places and picture, a date that exists, a text its
// characters), reads a decimal comma as the decimal separator, and a refused value is told by a
// message naming the field, is not stored, and keeps the form open on it.
#include "library/forms/record_form.h"

#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lib::FieldKind;
using lib::WindowDriver;

// The federal programmes' table FIN2: a code and a mark (SHORT), an order and a level (LONG), a
// start date (DATE), a volume (DECIMAL(13,3)), a name and a basis (STRING(255)), a deletion mark
// (STRING(1)).
class TypedValues : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        setUp();
        seed("FIN2", {{{"F2:COD", "1"},
                       {"F2:PP", "1"},
                       {"F2:NAME", "Программа"},
                       {"F2:NS", "3"},
                       {"F2:LVL", "7"},
                       {"F2:OBF", "10"},
                       {"F2:OSN", "Основание"}}});
    }
    void TearDown() override { tearDown(); }

    static std::string storedField(const std::string& field)
    {
        const auto rows = stored("FIN2", "F2:KCOD", {field});
        return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " records)";
    }

    // The form over the programme of code 1, changed.
    static void runForm(const lib::FormField& field)
    {
        data::TableDirectory("", "FIN2", 1, 0);
        rt::TableCopy& t = testdata::table("FIN2");
        t.record().clear();
        t.record().setText("F2:COD", "1");
        ASSERT_EQ(t.get(t.description().keyIndex("F2:KCOD")), 0);
        lib::FormDescription d;
        d.table = "FIN2";
        d.title = "Программа";
        d.fields = {field};
        d.update = [] { return testdata::table("FIN2").put() == 0 ? 0 : 1; };
        glo::thread().REQUEST = lib::request::Change;
        lib::RecordForm(d).run();
        data::TableDirectory("", "FIN2", 0, 0);
    }
};

struct TypedCase {
    const char* name;
    lib::FormField field;
    std::string typed;
    const char* message; // the refusal, told as the field is left and again on OK; "" none
    std::string shown;   // the control's text after typing; empty: not checked
    std::string stored;  // the field after OK (a refused value leaves it as it was)
};

std::ostream& operator<<(std::ostream& out, const TypedCase& c)
{
    return out << c.name;
}

class Typed : public TypedValues, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(Typed, IsStoredAsShownOrRefusedNamingTheField)
{
    const TypedCase& c = GetParam();
    WindowDriver driver;
    driver.start([field = c.field] { runForm(field); });
    auto w = driver.window("Редактирование записи");
    const std::string control = "?" + c.field.field;
    const bool refused = *c.message != '\0';
    if (refused)
        driver.expectMessage(c.message, "OK");
    w.type(control, c.typed);
    if (!c.shown.empty()) {
        EXPECT_EQ(w.text(control), c.shown);
    }
    if (refused) {
        driver.expectMessage(c.message, "OK");
        w.press("?OK");
        ASSERT_TRUE(driver.hasWindow("Редактирование записи")) << "a refused value closed the form";
        w.press("?Cancel");
    } else {
        w.press("?OK");
        EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    }
    driver.verifyScriptDone();
    EXPECT_EQ(storedField(c.field.field), c.stored);
}

lib::FormField entry(const char* prompt, const char* field, const char* picture = "")
{
    return {.prompt = prompt, .field = field, .picture = picture};
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Typed,
    ::testing::Values(
        TypedCase{"ShortBeyondItsRange", entry("Признак:", "F2:NS", "@n-7"), "40000",
                  "Число 40000 не помещается в поле \"Признак\": допустимо от -32768 до 32767", "", "3"},
        TypedCase{"LongWiderThanItsPicture", entry("Уровень:", "F2:LVL", "@n6b"), "99999999999999999999",
                  "Число 99999999999999999999 не помещается в поле \"Уровень\"", "", "7"},
        TypedCase{"LongBeyondItsRange", entry("Уровень:", "F2:LVL"), "3000000000",
                  "Число 3000000000 не помещается в поле \"Уровень\": допустимо от -2147483648 до 2147483647",
                  "", "7"},
        TypedCase{"LongWithADecimalComma", entry("Уровень:", "F2:LVL", "@n6b"), "2,5",
                  "В поле \"Уровень\" допустимо только целое число: 2,5", "", "7"},
        TypedCase{"DecimalWithADecimalComma", entry("Объем:", "F2:OBF"), "1500,50", "", "      1,500.500",
                  "1500.5"},
        TypedCase{"DecimalWithMorePlacesThanItHolds", entry("Объем:", "F2:OBF", "@n-20.4"), "1,2345",
                  "В поле \"Объем\" допустимо не больше 3 знаков после запятой: 1,2345", "", "10"},
        TypedCase{"DecimalBeyondItsDigits", entry("Объем:", "F2:OBF", "@n-20.3"), "12345678901",
                  "Число 12345678901 не помещается в поле \"Объем\": допустимо от -9999999999.999 до "
                  "9999999999.999",
                  "", "10"},
        TypedCase{"NotANumber", entry("Объем:", "F2:OBF"), "12abc",
                  "В поле \"Объем\" введено не число: 12abc", "", "10"},
        TypedCase{"ImpossibleDate", entry("Дата начала:", "F2:DN"), "31.02.2025",
                  "Неправильная дата в поле \"Дата начала\": 31.02.2025", "", "0"},
        TypedCase{"EntryWiderThanItsText", entry("Отметка:", "F2:DEL", "@s10"), "абв", "", "а", "а"},
        TypedCase{"TextLongerThanItsField",
                  {.prompt = "Основание:", .field = "F2:OSN", .kind = FieldKind::Text},
                  std::string(300, 'x'),
                  "",
                  std::string(255, 'x'),
                  std::string(255, 'x')},
        TypedCase{"SpinAboveItsFieldsRange",
                  {.prompt = "Признак:", .field = "F2:NS", .picture = "@n6", .kind = FieldKind::Spin},
                  "40000",
                  "Число 40000 не помещается в поле \"Признак\": допустимо от 0 до 32767",
                  "40000",
                  "3"},
        TypedCase{"SpinWiderThanItsPicture",
                  {.prompt = "Признак:", .field = "F2:NS", .picture = "@n1b", .kind = FieldKind::Spin},
                  "12",
                  "Число 12 не помещается в поле \"Признак\"",
                  "12",
                  "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused text typed and not left is told once when OK is pressed; the form stays on it.
TEST_F(TypedValues, OkRefusesATextTypedAndNotLeft)
{
    WindowDriver driver;
    driver.start([] { runForm(entry("Дата начала:", "F2:DN")); });
    auto w = driver.window("Редактирование записи");
    w.typeWithoutLeaving("?F2:DN", "31.02.2025");
    driver.expectMessage("Неправильная дата в поле \"Дата начала\": 31.02.2025", "OK");
    w.press("?OK");
    ASSERT_TRUE(driver.hasWindow("Редактирование записи"));
    driver.verifyScriptDone();
    w.type("?F2:DN", "28.02.2025").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(storedField("F2:DN"), std::to_string(rt::dayNumber(2025, 2, 28)));
}

} // namespace
