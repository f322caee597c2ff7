// The form of one appointment "UPAA131" over AA131: the person with the pick button, the dates of
// hiring, dismissal and the additional agreement, the rate, the attached population and a comment.
// A new appointment is to the schedule row in the AA12 buffer, at rate 1 and without a person. The
// dismissal calendar refuses a day before the hiring date and any day while there is no hiring
// date, putting the old dismissal date back; dates typed into the fields are taken as they are.
#include "operations/operations_procedures.h"
#include "operations/records.h"

#include "data/links/integrity.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "runtime/data/record_buffer.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <string>

namespace operations {

namespace {

using lib::FieldKind;
using lib::InsertValue;

lib::FormDescription appointmentDescription()
{
    lib::FormDescription d;
    d.table = "AA131";
    d.title = "Назначение на должность";
    d.viewRule = lib::ViewRule::None;
    d.lookupTables = {"AA12", "AA13"};
    d.fields = {
        {.prompt = "Врач:", .field = "AA13:FIO", .picture = "@s50", .readOnly = true},
        {.field = "AA13:IM", .picture = "@s30", .readOnly = true, .beside = true},
        {.field = "AA13:OTECH", .picture = "@s30", .readOnly = true, .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BVR", .beside = true},
        {.prompt = "Дата приема на работу:", .field = "AA131:DPR", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDP", .beside = true},
        {.prompt = "Дата увольнения:", .field = "AA131:DUV", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDUV", .beside = true},
        {.prompt = "Дата заключения доп. соглашения:", .field = "AA131:DOPN", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDN", .beside = true},
        {.prompt = "Дата прекращения доп. соглашения:", .field = "AA131:DOPK", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDK", .beside = true},
        {.prompt = "Ставка:", .field = "AA131:STAVKA", .picture = "@n6.2b"},
        {.prompt = "Численность прикрепленного населения:", .field = "AA131:KONT", .picture = "@n6b"},
        {.prompt = "Примечание:", .field = "AA131:COMM", .picture = "@s255"},
    };
    d.insertDefaults = {{"AA131:ID", "AA12:ID"},
                        {"AA131:IDF", "AA12:IDF"},
                        {"AA131:IDO", "AA12:IDO"},
                        {"AA131:CODV", "AA12:CODV"},
                        {"AA131:STAVKA", "1", InsertValue::Text}};
    d.lookups = {{"AA13", "AA13:KNUM", {{"AA13:IDU", "AA131:IDU"}}}};
    d.lookupRules = {{"?BVR", "BRAA13", "AA13", {{"AA13:IDU", "AA131:IDU"}}, {{"AA131:IDU", "AA13:IDU"}}}};
    d.dateButtons = {{"?BDP", "AA131:DPR"}, {"?BDN", "AA131:DOPN"}, {"?BDK", "AA131:DOPK"}};
    d.update = [] { return data::RIUpdate(handleOf("AA131"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA131")); };
    d.snapshot = [] { data::RISnap("AA131"); };
    return d;
}

class AppointmentForm final : public lib::RecordForm {
public:
    AppointmentForm() : RecordForm(appointmentDescription()) {}

private:
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control != window().controlNumber("?BDUV"))
            return false;
        pickDismissal();
        return true;
    }

    // The dismissal calendar: a day before hiring, or any day without a hiring date, is refused
    // and the old dismissal date stays.
    void pickDismissal()
    {
        takeFields();
        rt::Record& r = record();
        const int dismissal = r.description().fieldIndex("AA131:DUV");
        const long old = r.integer(dismissal);
        const long hired = r.integer(r.description().fieldIndex("AA131:DPR"));
        const std::string day = lib::UserDate(old == 0 ? std::string() : std::to_string(old));
        const long chosen = day.empty() ? 0 : std::stol(day);
        if (chosen != 0 && hired != 0 && chosen < hired) {
            lib::Mes("Дата увольнения не может быть меньше даты приема!");
            r.setInteger(dismissal, old);
        } else if (chosen != 0 && hired == 0) {
            lib::Mes("Нет даты приема!");
            r.setInteger(dismissal, old);
        } else {
            r.setInteger(dismissal, chosen);
        }
        showRecord();
    }
};

} // namespace

void UPAA131()
{
    AppointmentForm().run();
}

} // namespace operations
