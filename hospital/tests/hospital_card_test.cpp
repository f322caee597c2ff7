// The hospital card UPAA1 and its OKVED code form UPAA1OKV on the hospital fixture, driven as a user
// drives them: a new hospital's identifier and provisional OKPO code, the type text, the region and
// district lookups, the OKVED codes and insurance organisations, an OKPO code carried into the
// region's organisation and what names it, and the card at each installation level.
#include "hospital/hospital_procedures.h"
#include "hospital/tests/hospital_fixture.h"

#include "app/program_parts.h"
#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"
#include "library/testing/window_driver.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hospital {
namespace {

using testing::Values;
using testing::id::CityHospital;

using testdata::table;

// A stand-in picker: leaves the values in the buffers of their tables and answers `response`.
void standIn(const std::string& name, Values values, long response = 1)
{
    // The values and the response are copied into the procedure, because it runs later, when the
    // caller's arguments are gone. Registering the same name again replaces the answer, even while
    // a card is open.
    lib::registerProcedure(name, [values, response] {
        for (const auto& [field, value] : values) {
            const std::string prefix = field.substr(0, field.find(':'));
            // The part of the field name before the colon picks the table: S23:NAME goes to the
            // buffer of S23OKATOR. A prefix not listed here falls through to B2.
            const char* label = prefix == "RO1"   ? "AA_RO1"
                                : prefix == "S2"  ? "S2OKATO"
                                : prefix == "S23" ? "S23OKATOR"
                                                  : "B2";
            table(label).record().setText(field, value);
        }
        glo::thread().RESPONSE = response;
    });
}

// Runs the card on a program thread of the driver while the test body presses its controls from
// outside. The card takes no parameters, so open() first puts the AA1 record into the thread's
// buffer and the kind of request into REQUEST, and only then calls UPAA1.
class HospitalCardTest : public ::testing::Test, protected testdata::DataFolder {
protected:
    void SetUp() override
    {
        // The data folder is set up before writeHospital seeds it. LEVEL is process-wide and the
        // levels test leaves it at CENTER1, so it is set again for each test.
        setUp(app::programParts());
        glo::process().LEVEL = "LPU";
        testing::writeHospital();
    }
    void TearDown() override { tearDown(); }

    // The stored records read on a new thread of the driver, while its card is open.
    static std::vector<std::string> storedNow(lib::WindowDriver& driver, const std::string& label,
                                              const std::string& key, const std::vector<std::string>& fields)
    {
        // The procedure captures by copy, so the rows come back through a shared vector. Reading
        // it right after start relies on this procedure opening no window and having run to its
        // end.
        auto out = std::make_shared<std::vector<std::string>>();
        driver.start([=] { *out = storedHere(label, key, fields); });
        return *out;
    }

    // Opens the card with the request; for a change, view or delete on the hospital `id`.
    void open(lib::WindowDriver& driver, long request, const std::string& id = CityHospital)
    {
        // Both are captured by value: the procedure is still inside UPAA1 after open() has
        // returned, when a reference to the id argument could be dangling.
        driver.start([request, id] {
            data::TableDirectory("", "AA1", 1, 0);
            rt::TableCopy& aa1 = table("AA1");
            aa1.record().clear();
            // An insert starts from the cleared buffer. For the other requests a failed read makes
            // the assertion leave the lambda, so UPAA1 is not called and no card opens.
            if (request != glo::request::Insert) {
                aa1.record().setText("AA1:ID", id);
                ASSERT_EQ(aa1.get(aa1.description().keyIndex("AA1:KID")), 0);
            }
            glo::thread().REQUEST = request;
            UPAA1();
            data::TableDirectory("", "AA1", 0, 0);
        });
    }
};

TEST_F(HospitalCardTest, AnInsertGetsAnIdentifierAndAProvisionalCodeAndCancelRemovesIt)
{
    lib::WindowDriver driver;
    driver.fixClock(rt::dayNumber(2026, 3, 7), rt::timeNumber(10, 0, 0));
    open(driver, glo::request::Insert);
    auto card = driver.window("Добавление записи");
    EXPECT_EQ(card.value("?SOKPO"), "x-" + std::to_string(rt::timeNumber(10, 0, 0)) + "7");
    // The new record is already stored while the card is open: two fixture hospitals plus this one
    // make 3. After Cancel the count is back to 2.
    const auto added = storedNow(driver, "AA1", "AA1:KID", {"AA1:ID", "AA1:OKPO"});
    ASSERT_EQ(added.size(), 3u);
    std::string id;
    // Fields of a row are joined by bars, so "|x-" finds the provisional code and the text before
    // the first bar is the new identifier.
    for (const std::string& row : added)
        if (row.find("|x-") != std::string::npos)
            id = row.substr(0, row.find('|'));
    EXPECT_EQ(id.size(), 32u);
    card.press("?Cancel");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    EXPECT_EQ(stored("AA1", "AA1:KID", {"AA1:ID"}).size(), 2u);
}

TEST_F(HospitalCardTest, TheTypeTextIsTheDottedCodeAndTheName)
{
    seed("B2", {{{"B2:T", "11"}, {"B2:COD", "01020304"}, {"B2:NAME", "Больница"}},
                {{"B2:T", "12"}, {"B2:COD", "01000004"}, {"B2:NAME", "Диспансер"}}});
    const struct {
        const char* type;
        const char* text;
    } cases[] = {{"11", "1.2.3.04 Больница"}, {"12", "1.04 Диспансер"}, {"99", "0"}};
    for (const auto& c : cases) {
        testing::changeHospital(CityHospital, {{"AA1:TLPU", c.type}});
        lib::WindowDriver driver;
        open(driver, glo::request::Change);
        auto card = driver.window("Редактирование записи");
        EXPECT_EQ(card.text("?CD"), c.text) << c.type;
        card.press("?Cancel");
    }
}

TEST_F(HospitalCardTest, ChoosingATypeStoresItsLevelAndNumber)
{
    seed("B2", {{{"B2:T", "12"}, {"B2:COD", "01000004"}, {"B2:NAME", "Диспансер"}, {"B2:U", "3"}}});
    // The picker's B2:U ends up in AA1:ULPU and B2:T in AA1:TLPU, hence 3|12. Row 0 is the changed
    // hospital because H1 sorts before H2.
    standIn("BRB2", {{"B2:T", "12"}, {"B2:U", "3"}, {"B2:COD", "01000004"}, {"B2:NAME", "Диспансер"}});
    lib::WindowDriver driver;
    open(driver, glo::request::Change);
    auto card = driver.window("Редактирование записи");
    card.press("?BUTTON11");
    EXPECT_EQ(card.text("?CD"), "1.04 Диспансер");
    card.press("?OK");
    EXPECT_EQ(stored("AA1", "AA1:KID", {"AA1:ULPU", "AA1:TLPU"})[0], "3|12");
}

TEST_F(HospitalCardTest, RegionAndDistrictLookups)
{
    seed("S2OKATO", {{{"S2:OKATO1", "45"}, {"S2:GAI", "77"}, {"S2:NAME", "Москва"}},
                     {{"S2:OKATO1", "40"}, {"S2:GAI", "78"}, {"S2:NAME", "Санкт-Петербург"}}});
    lib::WindowDriver driver;
    open(driver, glo::request::Change);
    auto card = driver.window("Редактирование записи");
    // A district with no region: the region lookup comes first.
    standIn("BRS2OKATO", {{"S2:OKATO1", "45"}, {"S2:GAI", "77"}, {"S2:NAME", "Москва"}});
    standIn("BRS23OKATOR",
            {{"S23:OKATO1", "45"}, {"S23:GAI", "77"}, {"S23:OKATO2", "263"}, {"S23:NAME", "Тверской"}});
    card.press("?BRA");
    EXPECT_EQ(card.value("?AA1:OKATO1"), "45");
    EXPECT_EQ(card.value("?AA1:RNAME"), "Москва");
    EXPECT_EQ(card.value("?AA1:OKATO2"), "263");
    EXPECT_EQ(card.value("?AA1:RANAME"), "Тверской");
    // A district of another region changes nothing.
    standIn("BRS23OKATOR",
            {{"S23:OKATO1", "40"}, {"S23:GAI", "78"}, {"S23:OKATO2", "111"}, {"S23:NAME", "Невский"}});
    // The card still holds region 45, while this district carries 40 and 78, so neither its code
    // nor its name is taken over.
    card.press("?BRA");
    EXPECT_EQ(card.value("?AA1:OKATO2"), "263");
    EXPECT_EQ(card.value("?AA1:RANAME"), "Тверской");
    // Choosing a region blanks the district.
    standIn("BRS2OKATO", {{"S2:OKATO1", "40"}, {"S2:GAI", "78"}, {"S2:NAME", "Санкт-Петербург"}});
    card.press("?BRG");
    EXPECT_EQ(card.value("?AA1:OKATO1"), "40");
    EXPECT_EQ(card.value("?AA1:RNAME"), "Санкт-Петербург");
    EXPECT_EQ(card.value("?AA1:OKATO2"), "");
    EXPECT_EQ(card.value("?AA1:RANAME"), "");
    card.press("?OK");
    // The empty place between the bars is AA1:OKATO2, so the blanked district is also stored
    // blank, and AA1:GAI has followed the new region.
    EXPECT_EQ(stored("AA1", "AA1:KID", {"AA1:OKATO1", "AA1:GAI", "AA1:OKATO2", "AA1:RNAME"})[0],
              "40|78||Санкт-Петербург");
}

TEST_F(HospitalCardTest, OkvedCodesAreAddedOnceAndDeleted)
{
    lib::WindowDriver driver;
    open(driver, glo::request::Change);
    auto card = driver.window("Редактирование записи");
    card.key("?Q:BR:2", rt::key::Insert);
    driver.window("Добавление записи").type("?AA1OK1:OKVED", "86.10").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Добавление записи"));
    // The same code again: warning 14, the form stays open.
    card.key("?Q:BR:2", rt::key::Insert);
    auto form = driver.window("Добавление записи");
    form.type("?AA1OK1:OKVED", "86.10").press("?OK");
    driver.window("Ошибка при добавлении записи").press("Ok");
    EXPECT_TRUE(form.isOpen());
    form.press("?Cancel");
    EXPECT_EQ(card.rowCount("?Q:BR:2"), 1);
    EXPECT_EQ(storedNow(driver, "AA1OKV", "AA1OK1:KID", {"AA1OK1:ID", "AA1OK1:OKVED"}),
              std::vector<std::string>{CityHospital + "|86.10"});
    // The answer is scripted before the key is pressed, because the question comes up while the
    // key is being handled.
    driver.expectMessage("Вы потребовали удалить\n\nтекущую запись\n\nOk-Удалить?", "OK");
    card.choose("?Q:BR:2", 1).key("?Q:BR:2", rt::key::Delete);
    EXPECT_EQ(card.rowCount("?Q:BR:2"), 0);
    EXPECT_TRUE(storedNow(driver, "AA1OKV", "AA1OK1:KID", {"AA1OK1:OKVED"}).empty());
    card.press("?Cancel");
}

TEST_F(HospitalCardTest, InsuranceOrganisationsAreLinkedAtOnceAndOnce)
{
    // The names run against the order of the codes, so the expected list, 222 before 111, shows
    // that rows are sorted by name.
    seed("AA_RO1", {{{"RO1:OKPO", "111"}, {"RO1:NAME", "Страховая Б"}},
                    {{"RO1:OKPO", "222"}, {"RO1:NAME", "Страховая А"}}});
    lib::WindowDriver driver;
    open(driver, glo::request::Change);
    auto card = driver.window("Редактирование записи");
    for (const char* okpo : {"111", "222", "111"}) {
        standIn("TRAA_RO11", {{"RO1:OKPO", okpo}});
        card.press("?BADD");
    }
    EXPECT_TRUE(driver.messagesShown().empty());
    EXPECT_EQ(card.rows("?InsuranceList"),
              (std::vector<std::vector<std::string>>{{"222", "222", "Страховая А"},
                                                     {"111", "111", "Страховая Б"}}));
    card.choose("?InsuranceList", 1).press("?BDEL:2");
    card.press("?Cancel");
    // Written at once, whatever the card's Cancel.
    EXPECT_EQ(stored("AA1OR", "AA1OR:KID", {"AA1OR:ID", "AA1OR:OOKPO"}),
              std::vector<std::string>{CityHospital + "|111"});
}

TEST_F(HospitalCardTest, AChangedOkpoCodeIsCarriedIntoTheOrganisationAndWhatNamesIt)
{
    // Hospital and organisation start with the same code, because the old code is what links the
    // records to be changed.
    testing::changeHospital(CityHospital, {{"AA1:OKPO", "01234567"}});
    seed("AA_RO1", {{{"RO1:OKPO", "01234567"}, {"RO1:NAME", "Городская больница № 1"}}});
    // This record belongs to H2, not to the hospital on the card, so it shows that the change
    // follows the old code and not the hospital.
    seed("AA17", {{{"AA17:ID", "H2"}, {"AA17:OOKPO", "01234567"}, {"AA17:ND", "15"}}});
    lib::WindowDriver driver;
    open(driver, glo::request::Change);
    auto card = driver.window("Редактирование записи");
    card.type("?SOKPO", "76543210").press("?OK");
    EXPECT_FALSE(driver.hasWindow("Редактирование записи"));
    EXPECT_EQ(stored("AA_RO1", "RO1:KOKPO", {"RO1:OKPO"}), std::vector<std::string>{"76543210"});
    EXPECT_EQ(stored("AA17", "AA17:KORG", {"AA17:OOKPO"}), std::vector<std::string>{"76543210"});
}

TEST_F(HospitalCardTest, TheRegionsLevelsShowTheCardWithoutWriting)
{
    // REGION and REGION1 give the read-only card, while CENTER and CENTER1 behave like LPU. The
    // OKVED list is tested for being disabled, the buttons for being hidden.
    const struct {
        const char* level;
        bool readOnly;
    } cases[] = {{"LPU", false}, {"REGION", true}, {"REGION1", true}, {"CENTER", false}, {"CENTER1", false}};
    for (const auto& c : cases) {
        glo::process().LEVEL = c.level;
        lib::WindowDriver driver;
        open(driver, glo::request::Change);
        auto card = driver.window("Редактирование записи");
        for (const char* control : {"?OK", "?BVO", "?BORG", "?BADD", "?BDEL:2"})
            EXPECT_EQ(card.hidden(control), c.readOnly) << c.level << " " << control;
        EXPECT_EQ(card.enabled("?Q:BR:2"), !c.readOnly) << c.level;
        EXPECT_FALSE(card.hidden("?BRG")) << c.level;
        card.press("?Cancel");
    }
}

} // namespace
} // namespace hospital
