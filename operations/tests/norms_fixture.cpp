/*
 * Supplies the tests of norms with linked rows and with the helpers that open the window and read
 * results back. NormsTest::SetUp seeds the rows after the staff set-up, before a test starts the
 * program. A test then opens the window on a hospital, reads what a list shows as text, and
 * compares tables while the program is still running.
 */
#include "operations/tests/norms_fixture.h"

#include "library/registry/procedure_registry.h"
#include "library/testing/data_folder.h"

#include <memory>

namespace operations::testing {

// The rows refer to each other by code, so a code changed in one table has to be changed in the
// others too. For example, the ventilator norm in AA134 has VR 5 and ED 3, which are the
// maintenance row of S4VIDD and the month row of S7ED.
void writeNorms()
{
    using testdata::DataFolder;
    DataFolder::seed("S4VIDD",
                     {{{"S4:KOD", "5"},
                       {"S4:NAME", "Техническое обслуживание"},
                       {"S4:PP", "1"},
                       {"S4:COMM", "Ежемесячное техническое обслуживание аппаратов"}},
                      {{"S4:KOD", "22"}, {"S4:NAME", "Поверка"}, {"S4:PP", "2"}, {"S4:COMM", "Поверка СИ"}}});
    DataFolder::seed("S4VIDDOT", {{{"S42:KOD", "1"},
                                   {"S42:NAME", "За эксплуатацию"},
                                   {"S42:PP", "1"},
                                   {"S42:COMM", "Ответственный за эксплуатацию"}}});
    DataFolder::seed("S7ED", {{{"S7:PPG", "1"}, {"S7:PP", "1"}, {"S7:COD", "3"}, {"S7:NAME", "месяц"}}});
    DataFolder::seed("AA13", {{{"AA13:IDU", id::Kuznetsov},
                               {"AA13:FIO", "КУЗНЕЦОВ"},
                               {"AA13:IM", "СЕМЁН"},
                               {"AA13:OTECH", "ЁСИФОВИЧ"},
                               {"AA13:IDV", "500"}}});
    // Places Kuznetsov, whose AA13 row is written just above, in the intensive care department,
    // the same one that holds the aspirator below.
    DataFolder::seed("AA131", {{{"AA131:ID", hid::CityHospital},
                                {"AA131:IDF", hid::MainBuilding},
                                {"AA131:IDO", hid::Intensive},
                                {"AA131:CODV", id::Anaesthetist},
                                {"AA131:IDU", id::Kuznetsov},
                                {"AA131:STAVKA", "1"}}});
    DataFolder::seed("AA15", {{{"AA15:IDLPU", hid::CityHospital},
                               {"AA15:IDO", hid::Intensive},
                               {"AA15:IDMT", id::Aspirator},
                               {"AA15:NAMEMT", "Аспиратор"},
                               {"AA15:MODEL", "7А-23В"},
                               {"AA15:INVN", "106"}}});
    // The two norms differ in DT, 80100 against 80000, and in kind. The second one has no NORMA or
    // ED, which covers a norm with those fields left empty.
    DataFolder::seed("AA134", {{{"AA134:ID", hid::CityHospital},
                                {"AA134:IDAP", id::VentilatorNorm},
                                {"AA134:DT", "80100"},
                                {"AA134:NDOC", "12-н"},
                                {"AA134:NAME", "Норма ТО аппаратов ИВЛ"},
                                {"AA134:NORMA", "раз в месяц"},
                                {"AA134:ED", "3"},
                                {"AA134:VR", "5"}},
                               {{"AA134:ID", hid::CityHospital},
                                {"AA134:IDAP", id::CheckNorm},
                                {"AA134:DT", "80000"},
                                {"AA134:NDOC", "7-н"},
                                {"AA134:NAME", "Норма поверки"},
                                {"AA134:VR", "22"}}});
    // VR is matched to a different table in each row: 1 with T 1 is the S4VIDDOT code, and 22 with
    // T 2 is the S4VIDD code for "Поверка". The first row has no DT.
    DataFolder::seed("AA133", {{{"AA133:ID", hid::CityHospital},
                                {"AA133:IDU", id::Ivanov},
                                {"AA133:IDAP", id::Responsible},
                                {"AA133:T", "1"},
                                {"AA133:VR", "1"},
                                {"AA133:DU", "80000"},
                                {"AA133:UP", "15-п"},
                                {"AA133:COMM", "Ответственный за эксплуатацию"}},
                               {{"AA133:ID", hid::CityHospital},
                                {"AA133:IDU", id::Petrova},
                                {"AA133:IDAP", id::Attested},
                                {"AA133:T", "2"},
                                {"AA133:VR", "22"},
                                {"AA133:DU", "80000"},
                                {"AA133:DT", "80000"},
                                {"AA133:UP", "У-1"},
                                {"AA133:COMM", "Поверка"}}});
    DataFolder::seed("AN2",
                     {{{"AN2:ID", hid::CityHospital}, {"AN2:GOD", "2014"}, {"AN2:NAME", "План развития"}}});
    DataFolder::seed("AN21",
                     {{{"AN21:ID", hid::CityHospital}, {"AN21:NS", "1"}, {"AN21:NAME", "Оборудование"}},
                      {{"AN21:ID", hid::CityHospital},
                       {"AN21:NS", "2"},
                       {"AN21:NAME", "Аппараты ИВЛ"},
                       {"AN21:ED", "шт"},
                       {"AN21:G3", "2"}},
                      {{"AN21:ID", hid::CityHospital},
                       {"AN21:NS", "3"},
                       {"AN21:NAME", "Тонометры"},
                       {"AN21:ED", "шт"},
                       {"AN21:G1", "1"}}});
    DataFolder::seed("AN22", {{{"AN22:ID", hid::CityHospital},
                               {"AN22:NS", "3"},
                               {"AN22:IDMT", hid::Tonometer},
                               {"AN22:G1", "1"}}});
}

// Starts the procedure, waits for nothing but its window, and chooses the hospital's row, counted
// from 1, before handing the window over.
lib::DriverWindow openNorms(lib::WindowDriver& driver, int hospitalRow)
{
    driver.start([] { lib::callProcedure("BRAA133"); });
    auto w = driver.window(NormsTitle);
    w.choose("?Q:BR", hospitalRow);
    return w;
}

// Reads the table through a function started by the driver, so it can be used while a window is
// open. The lambda copies its arguments and shares ownership of the result, so neither depends on
// this call's locals. The result is copied out right after start, so the read has to be finished
// when start returns.
std::vector<std::string> storedNow(lib::WindowDriver& driver, const std::string& label,
                                   const std::string& key, const std::vector<std::string>& fields)
{
    auto out = std::make_shared<std::vector<std::string>>();
    driver.start([=] { *out = testdata::DataFolder::storedHere(label, key, fields); });
    return *out;
}

// The text of row n is at index n - 1, because rows count from 1. A blank cell gives an empty
// string and keeps its place; an empty list gives an empty vector.
std::vector<std::string> columnTexts(const lib::DriverWindow& w, const char* list, int column)
{
    std::vector<std::string> out;
    for (int row = 1; row <= w.rowCount(list); ++row)
        out.push_back(trimmed(w.cell(list, row, column)));
    return out;
}

void NormsTest::SetUp()
{
    // The base set-up comes first, so that the norms are seeded on top of what it has prepared.
    StaffTest::SetUp();
    writeNorms();
}

} // namespace operations::testing
