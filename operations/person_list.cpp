// The hospital's working persons as lists show them.
#include "operations/person_list.h"
#include "operations/records.h"

#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"

#include <string>
#include <vector>

namespace operations {

namespace {

// Only the first character is raised and the rest lowered, so " ИВАНОВ" gives "Иванов"; a part of
// nothing but blanks gives an empty string, which fullName relies on to leave it out.
std::string capitalised(std::string_view part)
{
    const std::string_view clipped = rt::clip(part);
    const auto start = clipped.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    const std::string_view word = clipped.substr(start);
    // The split is a length within the string, not a fixed 1, because a character can take more
    // than one byte.
    const std::size_t first = rt::firstCharsLength(word, 1);
    return rt::upperText(word.substr(0, first)) + rt::lowerText(word.substr(first));
}

using lib::fieldOf;

std::string cellOf(const char* table, const char* label)
{
    return bufferText(table, label);
}

} // namespace

// The space goes in only before a non-empty part that follows another, so "ИВАНОВ", "", "петрович"
// gives "Иванов Петрович" with no doubled blank.
std::string fullName(std::string_view surname, std::string_view name, std::string_view patronymic)
{
    std::string out;
    for (std::string_view part : {surname, name, patronymic}) {
        const std::string shown = capitalised(part);
        if (shown.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += shown;
    }
    return out;
}

// Works on whatever person the AA13 buffer holds, so that record must be read first; in personList
// the join on AA13 serves for this.
std::string fullNameInBuffer()
{
    return fullName(bufferText("AA13", "AA13:FIO"), bufferText("AA13", "AA13:IM"),
                    bufferText("AA13", "AA13:OTECH"));
}

// The headers pair with the columns of personList by position: five for the picker, eight
// otherwise. Change the order or number in both together.
std::vector<std::string> personHeaders(PersonColumns columns)
{
    if (columns == PersonColumns::Picker)
        return {"Фамилия", "Должность", "Отделение", "Унакальный индекс ЛПУ", "Уник. код"};
    return {"Фамилия",
            "Должность",
            "Отделение",
            "Идентификационный номер (код) врача",
            "Уник. код",
            "Унакальный индекс ЛПУ",
            "Уник. код подразделения",
            "Уник. код отделения"};
}

// Each row is an appointment, not a person, so someone with two appointments in the hospital is
// listed twice. No filter is set here; a caller may add its own to the result, as the users' tab
// of BRAA133 does.
lib::BrowseDescription personList(int list, PersonColumns columns)
{
    rt::TableCopy& appointments = tableOf("AA131");
    rt::TableCopy& persons = tableOf("AA13");
    lib::BrowseDescription d;
    d.list = list;
    auto computed = [](std::function<std::string()> text) {
        lib::BrowseColumn c;
        c.field = -1;
        c.text = std::move(text);
        return c;
    };
    d.columns = {computed(fullNameInBuffer), computed([] { return cellOf("DS1", "DS1:NAME"); }),
                 computed([] { return cellOf("AA11", "AA11:NAME"); })};
    if (columns == PersonColumns::Picker) {
        d.columns.push_back({fieldOf(appointments, "AA131:ID"), "@s40"});
        // The closing 1 marks a field of the joined AA13; fields of AA131 itself go without it.
        d.columns.push_back({fieldOf(persons, "AA13:IDU"), "@s40", -1, {}, 1});
    } else {
        d.columns.push_back({fieldOf(persons, "AA13:IDV"), "@s20", -1, {}, 1});
        d.columns.push_back({fieldOf(persons, "AA13:IDU"), "@s40", -1, {}, 1});
        d.columns.push_back({fieldOf(appointments, "AA131:ID"), "@s40"});
        d.columns.push_back({fieldOf(appointments, "AA131:IDF"), "@s40"});
        d.columns.push_back({fieldOf(appointments, "AA131:IDO"), "@s40"});
    }
    lib::BrowseOrder byHospital(appointments.description().keyIndex("AA131:KID"));
    // The hospital is read from the AA1 buffer when the function is called, not when the list is
    // described, so one description serves whichever hospital is current.
    byHospital.range = {{fieldOf(appointments, "AA131:ID"), [] { return bufferText("AA1", "AA1:ID"); }}};
    byHospital.queueSort = {1};
    d.orders = {byHospital};
    d.joins = {{&persons,
                0,
                {{fieldOf(persons, "AA13:IDU"), fieldOf(appointments, "AA131:IDU")}},
                persons.description().keyIndex("AA13:KNUM")}};
    d.loadAll = true;
    d.noUpdate = 1;
    d.popupUpdates = false;
    // The position and the department of each appointment read.
    d.lookup = [] {
        setBuffer("DS1", "DS1:COD", bufferText("AA131", "AA131:CODV"));
        readByKey("DS1", "DS1:KNUM");
        setBuffer("AA11", "AA11:IDO", bufferText("AA131", "AA131:IDO"));
        readByKey("AA11", "AA11:KIDO");
    };
    return d;
}

} // namespace operations
