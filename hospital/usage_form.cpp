// The usage and downtime entry form "UPAA156": one entry of a device's usage log (AA156), called by
// the log with the device in the AA15 buffer. The derived values, labels, defaults and checks are
// the rules of usage_rules.h; the form moves the record into an Entry and back around them.
//
// When it leaves having written or deleted, the device's running total AA15:SUMALL is moved by the
// entry's operating time. Only that field of the stored device is written, read again by its key
// in a short transaction, and the new total is put into the caller's AA15 buffer: whatever else
// the caller holds there unsaved (the device card's edits) stays unsaved.
#include "hospital/hospital_procedures.h"
#include "hospital/usage_records.h"
#include "hospital/usage_rules.h"
#include "hospital/worker_name.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using usage::Entry;

// A field of a record by its label.
struct Fields {
    const rt::Record& r;
    int at(const char* label) const { return r.description().fieldIndex(label); }
    std::string text(const char* label) const { return std::string(rt::clip(r.text(at(label)))); }
    std::int32_t number(const char* label) const { return static_cast<std::int32_t>(r.integer(at(label))); }
};

void storeEntry(rt::Record& r, const Entry& e)
{
    const auto at = [&](const char* f) { return r.description().fieldIndex(std::string("AA156:") + f); };
    r.setInteger(at("DT"), e.dt);
    r.setInteger(at("DK"), e.dk);
    r.setInteger(at("NSM"), e.nsm);
    r.setInteger(at("KOL"), e.kol);
    r.setText(at("MINCLI"), e.minCli);
    r.setText(at("SUMCLI"), e.sumCli);
    r.setText(at("PRED"), e.pred);
    r.setText(at("TEK"), e.tek);
    r.setInteger(at("INI"), e.ini);
    r.setText(at("PRICHINA"), e.prichina);
    r.setText(at("FIO"), e.fio);
    r.setText(at("IDV"), e.idv);
}

// The device's entries in the order of the key AA156:KMDT (newest start first), through the
// second buffer A156 so that the form's own record stays as it is.
std::vector<Entry> deviceEntries(const std::string& device)
{
    rt::TableCopy& a = tableOf("A156");
    const int key = a.description().keyIndex("A156:KMDT");
    const int idmt = a.description().fieldIndex("A156:IDMT");
    std::vector<Entry> entries;
    if (a.setStart(key) != 0)
        return entries;
    while (a.next() == 0) {
        if (rt::clip(a.record().text(idmt)) == device)
            entries.push_back(entryOf(a.record(), "A156:"));
    }
    return entries;
}

const char* const OpenPeriodNotice = "?SNEPR";
const char* const StaffList = "?Q:BR";

// A person permitted to use the device, as the staff list shows it.
struct StaffRow {
    std::vector<std::string> cells; // surname, name, patronymic, person's code, device, worker's number
    bool dismissed = false;         // dismissed from the device's department
};

// The records from the one whose key field `field` equals value, while it does (the key's further
// fields from their lowest).
template <class Each>
void eachWith(rt::TableCopy& t, const char* key, const char* field, const std::string& value, Each each)
{
    rt::Record& r = t.record();
    r.clear();
    const int k = t.description().keyIndex(key);
    for (const auto& c : t.description().keys[std::size_t(k)].components)
        c.descending ? r.setHighest(c.field) : r.setLowest(c.field);
    r.setText(r.description().fieldIndex(field), value);
    if (t.setAtBuffer(k) != 0)
        return;
    while (t.next() == 0 && Fields{r}.text(field) == value)
        if (!each(r))
            return;
}

// Whether the person's appointment in the department has a dismissal date: the person's
// appointments are read until the one in the department.
bool dismissedFrom(const std::string& person, const std::string& department)
{
    bool dismissed = false;
    eachWith(tableOf("AA131"), "AA131:KIDU", "AA131:IDU", person, [&](const rt::Record& a) {
        if (Fields{a}.text("AA131:IDO") != department)
            return true;
        dismissed = a.integer(a.description().fieldIndex("AA131:DUV")) != 0;
        return false;
    });
    return dismissed;
}

// The persons AA132 links to the device, each with its AA13 record, by surname, name and
// patronymic.
std::vector<StaffRow> permittedStaff(const std::string& device, const std::string& department)
{
    std::vector<std::pair<std::string, std::string>> links; // person, device
    eachWith(tableOf("AA132"), "AA132:KIDMAT", "AA132:IDMT", device, [&](const rt::Record& l) {
        links.emplace_back(Fields{l}.text("AA132:IDU"), Fields{l}.text("AA132:IDMT"));
        return true;
    });
    rt::TableCopy& persons = tableOf("AA13");
    std::vector<StaffRow> rows;
    for (const auto& [person, linked] : links) {
        rt::Record& p = persons.record();
        p.clear();
        p.setText(p.description().fieldIndex("AA13:IDU"), person);
        if (persons.get(persons.description().keyIndex("AA13:KNUM")) != 0)
            p.clear();
        const Fields f{p};
        rows.push_back({{f.text("AA13:FIO"), f.text("AA13:IM"), f.text("AA13:OTECH"), person, linked,
                         f.text("AA13:IDV")},
                        dismissedFrom(person, department)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StaffRow& a, const StaffRow& b) {
        for (std::size_t i = 0; i < 3; ++i)
            if (const int c = rt::compareText(a.cells[i], b.cells[i], rt::Case::Insensitive); c != 0)
                return c < 0;
        return false;
    });
    return rows;
}

lib::FormDescription usageDescription()
{
    lib::FormDescription d;
    d.table = "AA156";
    d.title = "Интенсивность эксплуатации";
    d.lookupTables = {"A156", "AA13", "AA131", "AA132", "AA15", "AAA15", "PPROST", "S7ED"};
    d.viewRule = lib::ViewRule::Reg;
    d.groups = {{"?GROUP3", "Причина простоя:"},
                {"?GROUP2", ""},
                {"?GROUP1", "Расчет наработки за смену по показаниям счетчика"}};
    d.fields = {
        {.field = "AA156:PRICHINA", .picture = "@s250", .group = "?GROUP3"},
        {.prompt = "...",
         .kind = FieldKind::Button,
         .name = "?BPR",
         .tip = "Выбрать причину",
         .beside = true,
         .group = "?GROUP3"},
        {.prompt = "X",
         .kind = FieldKind::Button,
         .name = "?BUTTON6",
         .tip = "Очистить причину",
         .beside = true,
         .group = "?GROUP3"},
        {.prompt = "Без даты окончания", .kind = FieldKind::Button, .name = "?BDK0", .group = "?GROUP3"},
        {.prompt = "Дата применения/ начала периода:", .field = "AA156:DT", .picture = "@D6.b"},
        {.prompt = "+1", .kind = FieldKind::Button, .name = "?BP1", .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDT", .beside = true},
        {.prompt = "Не используется", .field = "AA156:RNR", .kind = FieldKind::Check},
        {.prompt = "Номер смены:",
         .field = "AA156:NSM",
         .picture = "@n5b",
         .kind = FieldKind::Spin,
         .name = "?NSM",
         .high = 99999},
        {.prompt = "Дата окончания периода:", .field = "AA156:DK", .picture = "@D6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDK", .beside = true},
        {.prompt = "+1", .kind = FieldKind::Button, .name = "?BP1:2", .beside = true},
        {.prompt = "Количество применений за смену:",
         .field = "AA156:KOL",
         .picture = "@n5",
         .kind = FieldKind::Spin,
         .name = "?KOL",
         .high = 99999,
         .group = "?GROUP2"},
        {.prompt = "Средняя длительность применения за смену*",
         .field = "AA156:MINCLI",
         .picture = "@s15",
         .group = "?GROUP2"},
        {.prompt = "* при указании одного из этих значений другие вычисляются автоматически",
         .kind = FieldKind::Label,
         .group = "?GROUP2"},
        {.prompt = "Общая наработка:", .kind = FieldKind::Label, .group = "?GROUP1"},
        {.prompt = " ", .kind = FieldKind::Label, .name = "?SALL", .beside = true, .group = "?GROUP1"},
        {.prompt = "Копировать",
         .kind = FieldKind::Button,
         .name = "?BCOPY",
         .beside = true,
         .group = "?GROUP1"},
        {.prompt = "Предыдущее значение:", .field = "AA156:PRED", .picture = "@s15", .group = "?GROUP1"},
        {.prompt = " ", .kind = FieldKind::Label, .name = "?ED1", .beside = true, .group = "?GROUP1"},
        {.prompt = "Текущее значение:", .field = "AA156:TEK", .picture = "@s15", .group = "?GROUP1"},
        {.prompt = " ", .kind = FieldKind::Label, .name = "?ED2", .beside = true, .group = "?GROUP1"},
        {.prompt = "Суммарная наработка за смену*:", .field = "AA156:SUMCLI", .picture = "@s15"},
        {.prompt = " ", .kind = FieldKind::Label, .name = "?ED3", .beside = true},
        {.prompt = "ФИО медработника:", .field = "AA156:FIO", .picture = "@s90"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BFIO", .beside = true},
        {.kind = FieldKind::List,
         .name = StaffList,
         .columns = {"Фамилия", "Имя", "Отечество", "Идентификационный номер (код) врача",
                     "Унакальный индекс MT", "Идентификационный номер (код) врача"}},
        {.prompt = "Комментарий:", .field = "AA156:COMM", .picture = "@s250"},
        {.prompt = " ", .kind = FieldKind::Label, .name = OpenPeriodNotice, .hidden = true},
    };
    // The downtime reasons: the chosen reason's code and its text (cut to the field's 250
    // characters); the reason entry is disabled while a code is set.
    d.lookupRules = {{.button = "?BPR",
                      .procedure = "BRPPROST",
                      .table = "PPROST",
                      .prime = {{"PP:PP", "AA156:INI"}},
                      .copyBack = {{"AA156:INI", "PP:PP"}, {"AA156:PRICHINA", "PP:NAME"}}}};
    d.update = [] { return data::RIUpdate({static_cast<std::uint16_t>(data::tableNumber("AA156"))}, 1); };
    d.erase = [] { return data::RIDelete({static_cast<std::uint16_t>(data::tableNumber("AA156"))}); };
    d.snapshot = [] { data::RISnap("AA156"); };
    return d;
}

class UsageForm final : public lib::RecordForm {
public:
    UsageForm() : RecordForm(describe()) {}

private:
    lib::FormDescription describe()
    {
        lib::FormDescription d = usageDescription();
        // A new entry starts where the device's log ended, with its last counter reading.
        d.setParent = [this](rt::Record& r) {
            const usage::History h = usage::scanHistory(deviceEntries(deviceId()), rt::today());
            openStart_ = h.openStart;
            r.clear();
            r.setText(r.description().fieldIndex("AA156:IDMT"), deviceId());
            storeEntry(r, usage::newEntry(h));
        };
        return d;
    }

    rt::Window& w() const { return window(); }
    int control(const char* name) const { return w().controlNumber(name); }
    Entry entry() const { return entryOf(record(), "AA156:"); }

    void build(rt::Window&) override
    {
        const rt::Record& device = tableOf("AA15").record();
        deviceTotal_ =
            usage::deviceTotal(Fields{device}.text("AA15:VYRF"), Fields{device}.text("AA15:SUMALL"));
        if (RQ == lib::request::Change) {
            openingDt_ = entry().dt;
            openingDk_ = entry().dk;
        }
    }

    void opened() override
    {
        if (RQ == lib::request::Change)
            w().disable(control("?BCOPY"));
        w().setText(control("?SALL"), deviceTotal_);
        w().setText(control("?ED1"), unit());
        w().setText(control("?ED2"), unit());
        w().setText(control("?ED3"), unit());
        showStaff();
        refreshEntry();
    }

    // The staff list, the surname red for a person dismissed from the device's department; the
    // list and its button hidden while it is empty (the list does not change while the form is
    // open).
    void showStaff()
    {
        const rt::Record& device = tableOf("AA15").record();
        staff_ = permittedStaff(deviceId(), Fields{device}.text("AA15:IDO"));
        const int list = control(StaffList);
        std::vector<std::vector<std::string>> rows;
        for (const StaffRow& row : staff_)
            rows.push_back(row.cells);
        w().setRows(list, rows);
        constexpr int Red = 255;
        for (std::size_t i = 0; i < staff_.size(); ++i)
            if (staff_[i].dismissed)
                w().setCellStyle(list, int(i) + 1, 1, {.text = Red, .selectedText = Red});
        if (staff_.empty()) {
            w().hide(list);
            w().hide(control("?BFIO"));
        }
    }

    // "?BFIO": the selected person's number and name with initials.
    void chooseWorker()
    {
        const int chosen = w().choice(control(StaffList));
        if (staff_.empty() || chosen < 1 || chosen > int(staff_.size()))
            return;
        const std::vector<std::string>& person = staff_[std::size_t(chosen - 1)].cells;
        takeFields();
        rt::Record& r = record();
        r.setText(r.description().fieldIndex("AA156:IDV"), person[5]);
        r.setText(r.description().fieldIndex("AA156:FIO"), workerName(person[0], person[1], person[2]));
        showRecord();
    }

    // The unit the device's operating time is counted in (S7ED by AA15:COD), blank when none.
    std::string unit() const
    {
        rt::TableCopy& units = tableOf("S7ED");
        units.record().clear();
        units.record().setInteger(units.description().fieldIndex("S7:COD"),
                                  Fields{tableOf("AA15").record()}.number("AA15:COD"));
        if (units.get(units.description().keyIndex("S7:KCOD")) != 0)
            return {};
        return Fields{units.record()}.text("S7:ED");
    }

    // The entry changed by a rule, shown again.
    template <class Rule> void apply(Rule rule)
    {
        takeFields();
        Entry e = entry();
        rule(e);
        storeEntry(record(), e);
        showRecord();
    }

    void refreshEntry()
    {
        apply([](Entry& e) {
            usage::Spins spins;
            usage::refresh(e, spins);
        });
    }

    // The labels, groups and notice follow the entry as shown.
    void recordShown() override
    {
        if (!W)
            return;
        const Entry e = entry();
        const usage::Labels labels = usage::labelsFor(e);
        w().setText(w().controlNumber("?KOL:PROMPT"), labels.kol);
        w().setText(w().controlNumber("?AA156:SUMCLI:PROMPT"), labels.sumCli);
        w().setText(w().controlNumber("?NSM:PROMPT"), labels.nsm);
        for (const char* name : {"?GROUP2", "?KOL", "?AA156:MINCLI"})
            enable(name, !e.downtime);
        for (const char* name : {"?GROUP3", "?BPR", "?BUTTON6", "?BDK0"})
            enable(name, e.downtime);
        enable("?AA156:PRICHINA", e.downtime && e.ini == 0);
        if (openStart_ != 0) {
            w().setText(control(OpenPeriodNotice), usage::openPeriodNotice(openStart_));
            w().unhide(control(OpenPeriodNotice));
        }
    }

    void enable(const char* name, bool on)
    {
        const int c = control(name) ? control(name) : groupControl(name);
        if (c)
            on ? w().enable(c) : w().disable(c);
    }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        const auto is = [&](const char* name) { return ev.control == control(name); };
        usage::Spins spins;
        if (is("?AA156:TEK"))
            apply([&](Entry& e) { usage::fromCounter(e, spins); });
        else if (is("?AA156:MINCLI"))
            apply([](Entry& e) { usage::fromAverage(e); });
        else if (is("?AA156:SUMCLI"))
            apply([](Entry& e) { usage::fromTotal(e); });
        else if (is("?NSM") || is("?KOL"))
            apply([](Entry& e) { usage::fromCounts(e, {e.nsm, e.kol}); });
        else if (is("?BCOPY"))
            apply([&](Entry& e) { usage::copyTotal(e, spins, deviceTotal_); });
        else if (is("?AA156:RNR"))
            refreshEntry();
        else if (is("?BFIO"))
            chooseWorker();
        else
            return takeButton(ev.control);
        return true;
    }

    bool takeButton(int pressed)
    {
        const auto is = [&](const char* name) { return pressed == control(name); };
        takeFields();
        Entry e = entry();
        if (is("?BP1")) {
            e.dt = e.dt + 1;
            e.dk = e.dt;
        } else if (is("?BP1:2")) {
            e.dk = e.dk + 1;
        } else if (is("?BDT") || is("?BDK")) {
            std::int32_t& day = is("?BDT") ? e.dt : e.dk;
            const std::string chosen = lib::UserDate(std::to_string(day), "Дата применения:");
            if (!chosen.empty())
                day = static_cast<std::int32_t>(std::stol(chosen));
            if (is("?BDT")) {
                e.dk = e.dt;
            } else if ((!e.downtime && e.dk == 0) || (e.dk != 0 && e.dk < e.dt)) {
                e.dk = e.dt;
                storeEntry(record(), e);
                showRecord();
                lib::Mes("Дата окончания меньше дата начала!", "Ошибка");
                return true;
            }
        } else if (is("?BDK0")) {
            if (!e.downtime)
                return true;
            e.dk = 0;
        } else if (is("?BUTTON6")) {
            e.ini = 0;
            e.prichina.clear();
        } else {
            return false;
        }
        storeEntry(record(), e);
        showRecord();
        refreshEntry();
        return true;
    }

    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        Entry e = entry();
        std::vector<Entry> others = deviceEntries(deviceId());
        std::reverse(others.begin(), others.end()); // oldest start first
        usage::OkContext ctx;
        ctx.request = RQ == lib::request::Insert   ? usage::Request::Insert
                      : RQ == lib::request::Change ? usage::Request::Change
                                                   : usage::Request::Other;
        ctx.openStart = RQ == lib::request::Insert ? openStart_ : 0;
        ctx.openingDt = openingDt_;
        ctx.openingDk = openingDk_;
        const auto refusal = usage::checkOk(e, others, ctx);
        storeEntry(record(), e); // a blank name blanks the worker's number
        if (!refusal)
            return 0;
        if (!refusal->message.empty())
            lib::Mes(refusal->message);
        switch (refusal->focus) {
        case usage::Focus::EndButton:
            return control("?BDK");
        case usage::Focus::Reason:
            return control("?AA156:PRICHINA");
        case usage::Focus::CurrentReading:
            return control("?AA156:TEK");
        case usage::Focus::Average:
            return control("?AA156:MINCLI");
        case usage::Focus::Unchanged:
            break;
        }
        return okControl();
    }

    std::string deviceTotal_;
    std::vector<StaffRow> staff_;
    std::int32_t openStart_ = 0;
    std::int32_t openingDt_ = 0;
    std::int32_t openingDk_ = 0;
};

} // namespace

void UPAA156()
{
    const long request = glo::thread().REQUEST;
    // The operating time the entry had before: what the device's total holds of it.
    const std::string openingTime = request == lib::request::Insert
                                        ? std::string()
                                        : Fields{tableOf("AA156").record()}.text("AA156:SUMCLI");
    UsageForm form;
    form.run();
    if (glo::thread().RESPONSE != 1)
        return;
    const rt::Record& device = tableOf("AA15").record();
    const std::string entryTime = Fields{tableOf("AA156").record()}.text("AA156:SUMCLI");
    storeDeviceTotal(usage::newDeviceTotal(Fields{device}.text("AA15:SUMALL"), entryTime, openingTime,
                                           request == lib::request::Delete));
}

} // namespace hospital
