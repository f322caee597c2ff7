// The card of one adverse event with a device, "UPAA3" over AA3: the victim category and the harm
// (one code each), the kinds and causes of the event (several codes each, stored in AA31 as soon
// as the incident categories window marks them), the worker who used the device, the conclusion,
// the measures and the safety report. A new incident takes the device in the AA15 buffer and the
// day after the device's latest incident. OK needs all four kinds of code.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"
#include "hospital/worker_name.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

constexpr const char* KindsList = "?Q:BR";
constexpr const char* CausesList = "?Q:BR:1";
constexpr int HiddenColumns[] = {3, 4, 5};

long integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

// The day a new incident of the device defaults to: the day after its latest incident, today when
// it has none. The device's incidents stand newest first in the key, so the first record read
// from the highest date on is the latest one.
std::int32_t newIncidentDate(const std::string& device)
{
    rt::TableCopy& incidents = tableOf("AA3");
    rt::Record& r = incidents.record();
    r.clear();
    r.setText("AA3:IDMT", device);
    r.setInteger(r.description().fieldIndex("AA3:DATNS"), std::numeric_limits<std::int32_t>::max());
    const int key = incidents.description().keyIndex("AA3:KIDMT");
    if (incidents.setAtBuffer(key) != 0 || incidents.next() != 0 || textOf(r, "AA3:IDMT") != device)
        return rt::today();
    return std::int32_t(integerOf(r, "AA3:DATNS") + 1);
}

// The name of a code in an incident directory; blank when it is not found.
std::string categoryName(long directory, long code)
{
    rt::Record& s6 = tableOf("S6NSKAT").record();
    s6.clear();
    s6.setInteger(s6.description().fieldIndex("S6:KOD14"), directory);
    s6.setInteger(s6.description().fieldIndex("S6:KOD"), code);
    if (!readByKey("S6NSKAT", "S6:KNUM"))
        return {};
    return textOf(s6, "S6:NAME");
}

// The codes of directory 3 or 4 marked for the incident: rows of code, name, device, date, directory.
std::vector<std::vector<std::string>> markedCodes(const rt::Record& incident, long directory)
{
    const std::string device = textOf(incident, "AA3:IDMT");
    const long date = integerOf(incident, "AA3:DATNS");
    std::vector<std::pair<long, long>> found; // {code, date}
    rt::TableCopy& links = tableOf("AA31");
    const rt::Record& l = links.record();
    links.setStart(links.description().keyIndex("AA31:KIDMT"));
    while (links.next() == 0) {
        if (textOf(l, "AA31:IDMT") == device && integerOf(l, "AA31:DATNS") == date &&
            integerOf(l, "AA31:KOD14") == directory)
            found.emplace_back(integerOf(l, "AA31:KOD"), date);
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& [code, day] : found)
        rows.push_back({std::to_string(code), categoryName(directory, code), device, std::to_string(day),
                        std::to_string(directory)});
    return rows;
}

std::vector<FormField> incidentFields()
{
    const std::vector<std::string> kindColumns = {"Код", "Вид события", "Уникальный индекс MT",
                                                  "Дата несч. случая", "Код 3 4"};
    const std::vector<std::string> causeColumns = {"Код", "Причина события", "Уникальный индекс MT",
                                                   "Дата несч. случая", "Код 3 4"};
    return {
        {.prompt = "Дата неблагоприятного события:", .field = "AA3:DATNS", .picture = "@D6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true},
        {.prompt = "Категория пострадавшего:", .kind = FieldKind::Label, .name = "?STRING4"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?B1", .beside = true},
        {.prompt = " ", .kind = FieldKind::Label, .name = "?N1", .tip = "Пострадавший", .beside = true},
        {.prompt = "Причиненный вред:", .kind = FieldKind::Label, .name = "?STRING5"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?B2", .beside = true},
        {.prompt = " ", .kind = FieldKind::Label, .name = "?N2", .tip = "Причененный вред", .beside = true},
        {.kind = FieldKind::List, .name = KindsList, .columns = kindColumns},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?B3", .beside = true},
        {.prompt = "Дополнительные пояснения",
         .field = "AA3:DOP3",
         .kind = FieldKind::Text,
         .name = "?AA3:DOP3"},
        {.kind = FieldKind::List, .name = CausesList, .columns = causeColumns},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?B4", .beside = true},
        {.prompt = "Дополнительные пояснения",
         .field = "AA3:DOP4",
         .kind = FieldKind::Text,
         .name = "?AA3:DOP4"},
        {.prompt = "ФИО пострадавшего", .field = "AA3:FIO", .picture = "@s90"},
        {.prompt = "Идентификационный номер",
         .field = "AA3:ID",
         .picture = "@s20",
         .tip = "Идентификационный №",
         .beside = true},
        {.prompt = "ФИО медицинского работника, применявшего изделие",
         .field = "AA3:FIOP",
         .picture = "@s90"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BFP", .beside = true},
        {.prompt = "Идентификационный номер",
         .field = "AA3:IDV",
         .picture = "@s20",
         .tip = "Идентификационный №",
         .beside = true},
        {.prompt = "Заключение:", .field = "AA3:ZMES"},
        {.prompt = "Кто дал заключение:", .field = "AA3:NAMEO"},
        {.prompt = "Принятые меры:", .field = "AA3:MER", .kind = FieldKind::Text},
        {.prompt = "Номер отчета по безопасности:", .field = "AA3:NOTCH"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON5", .beside = true},
        {.prompt = "Дата отчета:", .field = "AA3:DATOTCH", .picture = "@D6.b", .beside = true},
        {.prompt = "Кем составлен отчет:", .field = "AA3:NAMEP"},
    };
}

class IncidentCard : public lib::RecordForm {
public:
    explicit IncidentCard(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    void opened() override
    {
        for (const char* list : {KindsList, CausesList})
            for (const int column : HiddenColumns)
                window().setColumnHidden(window().controlNumber(list), column, true);
        showCodes();
    }

    void recordShown() override { showCodes(); }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        const auto is = [&](const char* name) { return ev.control == window().controlNumber(name); };
        if (is("?B1"))
            onRecord([this] { chooseCode(1, "AA3:KOD1"); });
        else if (is("?B2"))
            onRecord([this] { chooseCode(2, "AA3:KOD2"); });
        else if (is("?B3"))
            onRecord([] { markCodes(3); });
        else if (is("?B4"))
            onRecord([] { markCodes(4); });
        else if (is("?BFP"))
            onRecord([this] { chooseWorker(); });
        else if (ev.control == fieldControl("AA3:FIOP") && !readOnly()) {
            if (rt::clip(window().value(ev.control)).empty())
                onRecord([this] { record().setText("AA3:IDV", ""); });
            return false;
        } else
            return false;
        return true;
    }

    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        const bool complete = integerOf(record(), "AA3:KOD1") != 0 && integerOf(record(), "AA3:KOD2") != 0 &&
                              window().rowCount(window().controlNumber(KindsList)) > 0 &&
                              window().rowCount(window().controlNumber(CausesList)) > 0;
        if (complete)
            return 0;
        lib::Mes("Все коды должны быть заданы!", "Внимание");
        return okControl();
    }

private:
    template <class Step> void onRecord(Step step)
    {
        takeFields();
        step();
        refresh();
    }

    // The names of the two single codes and the two lists of marked codes, as the record stands.
    void showCodes()
    {
        rt::Window& w = window();
        w.setText(w.controlNumber("?N1"), categoryName(1, integerOf(record(), "AA3:KOD1")));
        w.setText(w.controlNumber("?N2"), categoryName(2, integerOf(record(), "AA3:KOD2")));
        w.setRows(w.controlNumber(KindsList), markedCodes(record(), 3));
        w.setRows(w.controlNumber(CausesList), markedCodes(record(), 4));
    }

    // The directory's window in select mode, opened on the current code; its choice on response 1.
    void chooseCode(long directory, const char* field)
    {
        glo::process().MODE = std::to_string(directory);
        rt::Record& s6 = tableOf("S6NSKAT").record();
        s6.clear();
        s6.setInteger(s6.description().fieldIndex("S6:KOD14"), directory);
        s6.setInteger(s6.description().fieldIndex("S6:KOD"), integerOf(record(), field));
        if (select("BRS6NSKAT") == 1)
            record().setInteger(record().description().fieldIndex(field), integerOf(s6, "S6:KOD"));
    }

    // The directory's window marks codes of the incident in the AA3 buffer straight into AA31; the
    // lists are read again afterwards whatever it answers.
    static void markCodes(long directory)
    {
        glo::process().MODE = std::to_string(directory);
        select("BRS6NSKAT");
    }

    // A worker permitted to use the device: the number and the surname with initials.
    void chooseWorker()
    {
        if (select("SELAA13") != 1)
            return;
        const rt::Record& person = tableOf("AA13").record();
        record().setText("AA3:IDV", textOf(person, "AA13:IDV"));
        record().setText("AA3:FIOP", workerName(textOf(person, "AA13:FIO"), textOf(person, "AA13:IM"),
                                                textOf(person, "AA13:OTECH")));
    }
};

// A new incident: the device in the AA15 buffer and its next free day; the buffer holds nothing else.
void newIncident(rt::Record& r)
{
    const std::string device = bufferText("AA15", "AA15:IDMT");
    const std::int32_t date = newIncidentDate(device);
    r.clear();
    r.setText("AA3:IDMT", device);
    r.setInteger(r.description().fieldIndex("AA3:DATNS"), date);
}

} // namespace

void UPAA3()
{
    lib::FormDescription d;
    d.table = "AA3";
    d.title = "Неблагоприятное событие";
    d.fields = incidentFields();
    d.lookupTables = {"AA31", "P1PRED", "P2ORGAN", "S6NSKAT", "AA15", "AA13"};
    d.viewRule = lib::ViewRule::None;
    d.setParent = newIncident;
    d.dateButtons = {{"?BUTTON3", "AA3:DATNS"}, {"?BUTTON5", "AA3:DATOTCH"}};
    const auto table = [] { return static_cast<std::uint16_t>(data::tableNumber("AA3")); };
    d.update = [table] { return data::RIUpdate({table()}, 1); };
    d.erase = [table] { return data::RIDelete({table()}); };
    d.snapshot = [] { data::RISnap("AA3"); };
    IncidentCard(d).run();
}

} // namespace hospital
