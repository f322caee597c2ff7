/*
 * Builds a small set of linked records as lists of fields and values and writes it table by table
 * into the running test's data folder. Identifiers tie the lists together: departments point to
 * the main building, devices to the surgery, and components to their set. writeHospital has to run
 * first, as changeHospital rewrites fields of a hospital that is already stored. devicesFile and
 * DevicesHeld form a pair: the first finds out where the AA15 data lies, the second opens that
 * place in a session of its own and keeps an uncommitted record there until it is destroyed.
 */
#include "hospital/tests/hospital_fixture.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "library/testing/data_folder.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"

#include <cstdint>

namespace hospital::testing {

std::vector<Values> hospitals()
{
    return {{{"AA1:ID", id::CityHospital},
             {"AA1:NAME", "Городская больница № 1"},
             {"AA1:ADDR", "ул. Ленина, 1"},
             {"AA1:TLPU", "1"}},
            {{"AA1:ID", id::RegionalHospital},
             {"AA1:NAME", "Областная больница"},
             {"AA1:ADDR", "пр. Мира, 5"},
             {"AA1:TLPU", "2"}}};
}

std::vector<Values> subordinateHospitals()
{
    // The first two rows share CityHospital through AA10:ID and differ in AA10:IDF. BuildingB has
    // no AA10:TLPU, which gives tests a row without a type.
    return {{{"AA10:ID", id::CityHospital},
             {"AA10:IDF", id::MainBuilding},
             {"AA10:NAME", "Главный корпус"},
             {"AA10:ADDR", "ул. Ленина, 1"},
             {"AA10:TLPU", "1"}},
            {{"AA10:ID", id::CityHospital},
             {"AA10:IDF", id::Polyclinic},
             {"AA10:NAME", "Поликлиника городской больницы"},
             {"AA10:ADDR", "ул. Ленина, 3"},
             {"AA10:TLPU", "2"}},
            {{"AA10:ID", id::RegionalHospital},
             {"AA10:IDF", id::BuildingB},
             {"AA10:NAME", "Корпус Б"},
             {"AA10:ADDR", "пр. Мира, 7"}}};
}

std::vector<Values> departments()
{
    auto department = [](const std::string& ido, const char* name, const char* pp, const char* kind,
                         const char* child) {
        return Values{{"AA11:IDF", id::MainBuilding},
                      {"AA11:IDO", ido},
                      {"AA11:ID", id::CityHospital},
                      {"AA11:NAME", name},
                      {"AA11:PP", pp},
                      {"AA11:CODOID", kind},
                      {"AA11:CHILD", child}};
    };
    // The fourth argument refers to departmentKinds: 1 is a live kind, 2 is marked B5:DEL, and 0
    // matches no row there. Ultrasound alone has AA11:CHILD set to 1.
    return {department(id::Surgery, "Хирургия", "1", "1", "0"),
            department(id::Intensive, "Реанимация", "2", "2", "0"),
            department(id::Reception, "Приёмное отделение", "3", "0", "0"),
            department(id::Ultrasound, "Кабинет УЗИ", "4", "1", "1")};
}

std::vector<Values> departmentKinds()
{
    return {{{"B5:KOD", "1"}, {"B5:NAME", "Хирургическое"}},
            {{"B5:KOD", "2"}, {"B5:NAME", "Упразднённое"}, {"B5:DEL", "1"}}};
}

std::vector<Values> hospitalTypes()
{
    return {{{"B2:T", "01"}, {"B2:NAME", "Многопрофильная больница"}},
            {{"B2:T", "02"}, {"B2:NAME", "Поликлиника"}}};
}

std::vector<Values> devices()
{
    // A device of the surgery: identifier, name, model, status, accounting kind, quantity,
    // fixed-asset code, inventory number, then any further fields.
    auto device = [](const std::string& idmt, const char* name, const char* model, const char* status,
                     const char* pinv, const char* kol, const char* okof, const char* invn,
                     Values more = {}) {
        Values v{{"AA15:IDLPU", id::CityHospital},
                 {"AA15:IDO", id::Surgery},
                 {"AA15:IDMT", idmt},
                 {"AA15:NAMEMT", name},
                 {"AA15:MODEL", model},
                 {"AA15:PR1", status},
                 {"AA15:PINV", pinv},
                 {"AA15:KOL", kol},
                 {"AA15:OKOF", okof},
                 {"AA15:INVN", invn}};
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    // Clamp and Scalpel are ordinary AA15 rows that become components by naming SurgicalSet in
    // AA15:IDMTC. A new row needs its own identifier, and its optional fields go in the last
    // argument, which is appended after the fixed ones.
    return {
        device(id::Ventilator, "Аппарат ИВЛ", "Hamilton C3", "", "1", "1", "14331", "101",
               {{"AA15:NFORM", "Ф-1"}}),
        device(id::Defibrillator, "Дефибриллятор", "ДКИ-Н-10", "1", "1", "1", "", "102"),
        device(id::OldDefibrillator, "Дефибриллятор старый", "ДКИ-Н-04", "1", "1", "1", "", "99",
               {{"AA15:DSBAL", "80000"}}),
        device(id::SurgicalSet, "Набор хирургический", "НХ-1", "9", "0", "1", "14332", ""),
        device(id::Syringes, "Шприцы", "1 мл", "", "0", "12", "", ""),
        device(id::Tonometer, "Тонометр", "УА-777", "", "0", "3", "", "", {{"AA15:SIMN", "1"}}),
        device(id::Monitor, "Монитор пациента", "МПР6", "2", "1", "1", "", "103"),
        device(id::Cardiograph, "Электрокардиограф", "ЭК1Т", "3", "1", "1", "14333", "104"),
        device(id::Clamp, "Зажим", "З-1", "", "1", "1", "", "105", {{"AA15:IDMTC", id::SurgicalSet}}),
        device(id::Scalpel, "Скальпель", "С-2", "1", "0", "2", "", "",
               {{"AA15:IDMTC", id::SurgicalSet}, {"AA15:NFORM", "Ф-2"}}),
    };
}

std::vector<Values> builtInInstruments()
{
    return {{{"AA150:IDMT", id::Monitor}, {"AA150:PP", "1"}, {"AA150:NAMEMT", "Датчик давления"}}};
}

void writeHospital()
{
    testdata::DataFolder::seed("AA1", hospitals());
    testdata::DataFolder::seed("AA10", subordinateHospitals());
    testdata::DataFolder::seed("AA11", departments());
    testdata::DataFolder::seed("BB5", departmentKinds());
    testdata::DataFolder::seed("B2", hospitalTypes());
    testdata::DataFolder::seed("AA15", devices());
    testdata::DataFolder::seed("AA150", builtInInstruments());
}

void changeHospital(const std::string& id, const Values& values)
{
    testdata::DataFolder::onThread([id, values] {
        data::TableDirectory("", "AA1", 1, 0);
        rt::TableCopy& aa1 = testdata::table("AA1");
        // Only the key field is set before the read, which then fills in the rest of the record.
        // Fields the caller does not name therefore keep their stored values when put writes it
        // back.
        aa1.record().clear();
        aa1.record().setText("AA1:ID", id);
        ASSERT_EQ(aa1.get(aa1.description().keyIndex("AA1:KID")), 0);
        for (const auto& [field, value] : values)
            ASSERT_TRUE(aa1.record().setText(field, value)) << field;
        ASSERT_EQ(aa1.put(), 0);
        data::TableDirectory("", "AA1", 0, 0);
    });
}

std::pair<std::string, std::string> devicesFile()
{
    std::pair<std::string, std::string> file;
    // The result is filled through a reference to a local, so onThread must not return before the
    // procedure has finished.
    testdata::DataFolder::onThread([&file] {
        data::TableDirectory("", "AA15", 1, 0);
        file = {testdata::table("AA15").path(), testdata::table("AA15").nameInFile()};
        data::TableDirectory("", "AA15", 0, 0);
    });
    return file;
}

// The session is declared before the table copy because the copy is built on it. Members are
// destroyed in reverse order, so the copy goes first and never outlives its session.
struct DevicesHeld::State {
    rt::DataSession session;
    rt::TableCopy devices{data::tableOf({static_cast<std::uint16_t>(data::tableNumber("AA15"))}), session};
    bool holding = false;
};

DevicesHeld::DevicesHeld(const std::pair<std::string, std::string>& file) : state_(std::make_unique<State>())
{
    rt::TableCopy& t = state_->devices;
    // The table is opened before the transaction that names it begins. If either step fails,
    // holding stays false, so a test should ask holding() before it counts on the file being held.
    if (t.open(file.first, file.second) != 0 || state_->session.begin({&t}, 1) != 0)
        return;
    t.record().clear();
    // D99 is not among the fixture's identifiers, so the add does not collide with a seeded
    // device.
    t.record().setText("AA15:IDMT", "D99");
    state_->holding = t.add() == 0;
}

DevicesHeld::~DevicesHeld()
{
    // The constructor may have returned before a transaction began, so this is checked first. The
    // rollback takes D99 out again and ends the hold on the file.
    if (state_->session.inTransaction())
        state_->session.rollback();
}

bool DevicesHeld::holding() const
{
    return state_->holding;
}

} // namespace hospital::testing
