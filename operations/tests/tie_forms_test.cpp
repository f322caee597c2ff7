// The forms of a norm, a responsibility and an attestation on the norms fixture: what a new record
// starts with, the kinds picked, the person taken from the hospital's appointments, OK refused
// without a person, and a cancelled insert that leaves nothing behind.
#include "operations/tests/norms_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/values/date_time.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace operations {
namespace {

using testdata::table;
namespace id = testing::id;
namespace hid = testing::hid;

// A fixed day, so that the dates a new record takes by default can be compared as exact day
// numbers.
const std::int32_t FormDay = rt::dayNumber(2024, 3, 5);

// Runs the three forms through their registered procedures, as a calling window would: the
// hospital is read into the AA1 buffer, the request is set, and the form is then driven from
// outside by control names.
class TieFormsTest : public testing::NormsTest {
protected:
    // Opens the form for the request at the city hospital.
    static void start(lib::WindowDriver& driver, const std::string& procedure, glo::Request request)
    {
        // Fixed before the form starts, because the defaults marked Today are taken while the new
        // record is primed.
        driver.fixClock(FormDay, rt::timeNumber(10, 0, 0));
        // Copies its arguments: start returns while the form is still open, so the procedure goes
        // on running after this function's parameters are gone.
        driver.start([=] {
            data::TableDirectory("", "AA1", 1, 0);
            rt::TableCopy& hospitals = testdata::table("AA1");
            hospitals.record().clear();
            hospitals.record().setText(std::string("AA1:ID"), hid::CityHospital);
            // The new record takes its hospital from the AA1 buffer, so the full record has to be
            // read, not just its key field set. On failure the assertion leaves the lambda and the
            // form is not opened.
            ASSERT_EQ(hospitals.get(hospitals.description().keyIndex("AA1:KID")), 0);
            // The norm has its own table; the responsibility and the attestation share AA133 and
            // differ in AA133:T.
            const std::string label = procedure == "UPAA134" ? "AA134" : "AA133";
            data::TableDirectory("", label, 1, 0);
            rt::TableCopy& records = testdata::table(label);
            records.record().clear();
            glo::thread().REQUEST = request;
            lib::callProcedure(procedure);
            // Reached when the form has ended; the tables opened with 1 are released with 0, the
            // last opened first.
            data::TableDirectory("", label, 0, 0);
            data::TableDirectory("", "AA1", 0, 0);
        });
    }

    // A picker that stands in for a dictionary: it leaves the record of the values and answers 1.
    static void pickerGives(const std::string& procedure, const std::string& label,
                            std::vector<std::pair<std::string, std::string>> values)
    {
        // Label and values are captured by copy, since the procedure runs later, when the form's
        // button is pressed.
        lib::registerProcedure(procedure, [label, values] {
            rt::TableCopy& t = table(label);
            for (const auto& [field, value] : values)
                t.record().setText(field, value);
            glo::thread().RESPONSE = 1;
        });
    }
};

// Covers both ways a dictionary value reaches the norm: a picked kind copies fields by the lookup
// rule of its button, a typed unit is looked up by its code.
TEST_F(TieFormsTest, ANewNormTakesTheHospitalTodayAndTheKindsDescriptionAsItsName)
{
    // S4:NAME and S4:COMM differ, so the test can tell which of them became the norm's name: the
    // rule of "?BDT:2" copies S4:COMM into AA134:NAME.
    pickerGives("BRS4VIDD", "S4VIDD",
                {{"S4:KOD", "5"},
                 {"S4:NAME", "Техническое обслуживание"},
                 {"S4:COMM", "Ежемесячное техническое обслуживание аппаратов"}});
    lib::WindowDriver driver;
    start(driver, "UPAA134", glo::request::Insert);
    auto form = driver.window("Добавление записи");
    // A name of one's own is typed first to show that the kind picked afterwards replaces it.
    form.type("?AA134:NAME", "Своя норма").type("?AA134:NDOC", "3-н").press("?BDT:2");
    EXPECT_EQ(form.value("?AA134:NAME"), "Ежемесячное техническое обслуживание аппаратов");
    EXPECT_EQ(form.value("?S4:NAME"), "Техническое обслуживание");
    // Accepting the typed code makes NormForm refresh, which finds unit 3 in S7ED and shows its
    // name.
    form.type("?AA134:ED", "3");
    EXPECT_EQ(form.value("?S7:NAME"), "месяц");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // Three norms are expected, the new one among them and first in the order of AA134:KDT.
    const auto norms =
        stored("AA134", "AA134:KDT",
               {"AA134:NDOC", "AA134:ID", "AA134:DT", "AA134:VR", "AA134:ED", "AA134:NAME", "AA134:IDAP"});
    ASSERT_EQ(norms.size(), 3u);
    // The closing bar ends the known part of the row, so whatever follows it is the identifier.
    const std::string expected = "3-н|" + hid::CityHospital + "|" + std::to_string(FormDay) +
                                 "|5|3|Ежемесячное техническое обслуживание аппаратов|";
    EXPECT_EQ(norms.front().substr(0, expected.size()), expected);
    // A new identifier can't be known beforehand, so its form is checked: 32 characters, digits
    // and capital A to F.
    const std::string identifier = norms.front().substr(expected.size());
    EXPECT_EQ(identifier.size(), 32u);
    EXPECT_EQ(identifier.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST_F(TieFormsTest, ANewAttestationStartsWithKind22AndTodayAndNeedsAPerson)
{
    lib::WindowDriver driver;
    // Kind 22 and both dates come from the insert defaults of the attestation; nothing is typed
    // for them.
    start(driver, "UPAA133VD", glo::request::Insert);
    auto form = driver.window("Добавление записи");
    EXPECT_EQ(form.value("?AA133:VR"), "22");
    EXPECT_EQ(form.value("?S4:NAME"), "Поверка");
    // AA133:IDU is still empty, so ValidateControls returns the number of "?BF": the form stays
    // open with the focus on that button.
    form.type("?AA133:UP", "У-7").press("?OK");
    ASSERT_TRUE(form.isOpen());
    EXPECT_TRUE(form.widget("?BF")->hasFocus());
    // The hospital's appointments by full name: Иванов, Кузнецов, Орлова, Петрова.
    ASSERT_EQ(form.rowCount("?Q:BR"), 4);
    // Rows count from 1, so row 2 is the second name in the order above.
    EXPECT_EQ(form.cell("?Q:BR", 2, 1), "Кузнецов Семён Ёсифович");
    // Choosing a row changes nothing in the record. The button copies the person's AA13:IDU into
    // AA133:IDU and refreshes, and the refresh fills the "?FIO" label.
    form.choose("?Q:BR", 2).press("?BF");
    EXPECT_EQ(form.text("?FIO"), "Кузнецов Семён Ёсифович");
    // No kind 99 is found, so the name shown for the previous kind has to disappear instead of
    // staying beside a code it doesn't belong to.
    form.type("?AA133:VR", "99");
    EXPECT_EQ(form.value("?S4:NAME"), "");
    form.type("?AA133:VR", "22").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    const auto records = stored("AA133", "AA133:KIDU",
                                {"AA133:IDU", "AA133:T", "AA133:VR", "AA133:DU", "AA133:DT", "AA133:UP"});
    // Searched for anywhere in the list, so the test doesn't depend on where the new record sorts
    // among the fixture's own. The 2 is the type that marks an attestation.
    EXPECT_NE(std::find(records.begin(), records.end(),
                        id::Kuznetsov + "|2|22|" + std::to_string(FormDay) + "|" + std::to_string(FormDay) +
                            "|У-7"),
              records.end());
}

TEST_F(TieFormsTest, PickingAKindOfResponsibilityReplacesTheComment)
{
    pickerGives(
        "BRS4VIDDOT", "S4VIDDOT",
        {{"S42:KOD", "1"}, {"S42:NAME", "За эксплуатацию"}, {"S42:COMM", "Ответственный за эксплуатацию"}});
    lib::WindowDriver driver;
    start(driver, "UPAA133OT", glo::request::Insert);
    auto form = driver.window("Добавление записи");
    // The М in this control's name is a Cyrillic letter, as in the form's field list; a Latin one
    // would name a control that doesn't exist.
    form.type("?AA133:COMM", "Свой текст").press("?BМ");
    EXPECT_EQ(form.value("?AA133:COMM"), "Ответственный за эксплуатацию");
    EXPECT_EQ(form.value("?S42:NAME"), "За эксплуатацию");
    // The person is taken after the comment was filled, and OK below stores both, so taking a
    // person must keep the fields already set.
    form.choose("?Q:BR", 1).press("?BF");
    EXPECT_EQ(form.text("?FIO"), "Иванов Иван Иванович");
    form.press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    const auto records =
        stored("AA133", "AA133:KIDU", {"AA133:IDU", "AA133:T", "AA133:VR", "AA133:DU", "AA133:COMM"});
    // Type 1 marks a responsibility; the second 1 is the kind copied from S42:KOD by the button's
    // rule.
    EXPECT_NE(std::find(records.begin(), records.end(),
                        id::Ivanov + "|1|1|" + std::to_string(FormDay) + "|Ответственный за эксплуатацию"),
              records.end());
}

// A new record is added to the table as the form opens, so Cancel has to delete a row that is
// already stored, not merely drop a buffer.
TEST_F(TieFormsTest, ACancelledInsertLeavesTheTableAsItWas)
{
    const struct {
        const char* procedure;
        const char* table;
        const char* key;
    } cases[] = {{"UPAA134", "AA134", "AA134:KID"},
                 {"UPAA133OT", "AA133", "AA133:KIDAP"},
                 {"UPAA133VD", "AA133", "AA133:KIDAP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        const std::string prefix = std::string(c.table) + ":";
        // Identifiers are compared along with the count, so deleting a wrong record in place of
        // the new one would show.
        const auto before = stored(c.table, c.key, {prefix + "IDAP", prefix + "ID"});
        lib::WindowDriver driver;
        start(driver, c.procedure, glo::request::Insert);
        driver.window("Добавление записи").press("?Cancel");
        EXPECT_FALSE(driver.hasWindow("Добавление записи"));
        EXPECT_EQ(stored(c.table, c.key, {prefix + "IDAP", prefix + "ID"}), before);
    }
}

} // namespace
} // namespace operations
