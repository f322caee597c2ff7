/*
 * Builds the rows that the staff windows are tested on and puts them into the data folder of the
 * running test. Small builders turn arguments into field lists with the hospital and building
 * already filled in, and writeStaff seeds the tables from them after the hospital fixture.
 * Persons, positions and departments are tied together by identifier alone, so a changed id has to
 * change in all the tables at once. SetUp runs the sequence before each test: data folder,
 * hospital level, rows.
 */
#include "operations/tests/staff_fixture.h"

#include "app/program_parts.h"
#include "library/dictionary/staff_positions.h"
#include "library/testing/data_folder.h"

namespace operations::testing {

namespace {

// AA131:DPR is the same 80000 in each row, so the 81000 passed as dismissed for Orlova is a later
// number. An empty dismissed value leaves the appointment in force.
Values appointment(const std::string& department, const std::string& position, const std::string& person,
                   const char* rate, const char* dismissed = "")
{
    return {{"AA131:ID", hid::CityHospital}, {"AA131:IDF", hid::MainBuilding},
            {"AA131:IDO", department},       {"AA131:CODV", position},
            {"AA131:IDU", person},           {"AA131:DPR", "80000"},
            {"AA131:DUV", dismissed},        {"AA131:STAVKA", rate}};
}

Values scheduleRow(const std::string& department, const std::string& position, const char* posts,
                   const char* shifts)
{
    return {{"AA12:ID", hid::CityHospital}, {"AA12:IDF", hid::MainBuilding},
            {"AA12:IDO", department},       {"AA12:CODV", position},
            {"AA12:KOLD", posts},           {"AA12:KOLS", shifts}};
}

Values person(const std::string& idu, const char* surname, const char* name, const char* patronymic,
              const char* code)
{
    return {{"AA13:IDU", idu},
            {"AA13:FIO", surname},
            {"AA13:IM", name},
            {"AA13:OTECH", patronymic},
            {"AA13:IDV", code}};
}

} // namespace

void writeStaff()
{
    // Comes first: the rows below refer to its hospital, building and departments by id.
    hospital::testing::writeHospital();
    using testdata::DataFolder;
    DataFolder::seed("DS1", {{{"DS1:COD", id::Surgeon},
                              {"DS1:NAME", "Хирург"},
                              {lib::specialtyLabel(), "Общая хирургия"},
                              {"DS1:PP", "1"}},
                             {{"DS1:COD", id::Anaesthetist},
                              {"DS1:NAME", "Анестезиолог"},
                              {lib::specialtyLabel(), "Реаниматология"},
                              {"DS1:PP", "2"}},
                             {{"DS1:COD", id::Nurse},
                              {"DS1:NAME", "Медицинская сестра"},
                              {lib::specialtyLabel(), "Сестринское дело"},
                              {"DS1:PP", "3"}}});
    // The surgery's nurses and the intensive care's anaesthetist are scheduled here but have no
    // row in AA131, so the schedule also holds posts that nobody fills.
    DataFolder::seed("AA12", {scheduleRow(hid::Surgery, id::Surgeon, "2", "1"),
                              scheduleRow(hid::Surgery, id::Nurse, "3", "2"),
                              scheduleRow(hid::Intensive, id::Anaesthetist, "1", "3")});
    DataFolder::seed("AA13", {person(id::Ivanov, "Иванов", "Иван", "Иванович", "100"),
                              person(id::Petrova, "Петрова", "Анна", "Сергеевна", "200"),
                              person(id::Sidorov, "Сидоров", "Пётр", "Ильич", "300"),
                              person(id::Orlova, "Орлова", "Вера", "Павловна", "400")});
    // The two surgeons not dismissed add up to a rate of 1.5 against the 2 posts scheduled.
    // Sidorov is left out on purpose of AA133 below, his one tie to the hospital.
    DataFolder::seed("AA131", {appointment(hid::Surgery, id::Surgeon, id::Ivanov, "1"),
                               appointment(hid::Surgery, id::Surgeon, id::Petrova, "0.5"),
                               appointment(hid::Surgery, id::Surgeon, id::Orlova, "1", "81000")});
    DataFolder::seed("AA133", {{{"AA133:ID", hid::CityHospital},
                                {"AA133:IDU", id::Sidorov},
                                {"AA133:UP", "Ответственный за аппарат ИВЛ"},
                                {"AA133:IDAP", "R1"}}});
}

std::string trimmed(const std::string& text)
{
    // For "  ab " first is 2 and the last non-blank is 3, so two characters are kept. Text of
    // blanks alone gives npos here and returns empty, since substr would throw on that position.
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void StaffTest::SetUp()
{
    // DataFolder's own setUp, not gtest's; TearDown calls its counterpart.
    setUp(app::programParts());
    glo::process().LEVEL = "LPU";
    writeStaff();
}

} // namespace operations::testing
