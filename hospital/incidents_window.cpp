// The incidents of the whole data with their devices, "BRAA3" ("Неблагоприятные события
// (инциденты), связанные с МИ"), and the form "UPAA3RO2" that shows an incident's conclusion and
// safety report together with its administrative actions (AA_RO2, one record per incident, keyed
// by the incident's device and date). Opening an incident in the form gives it an empty actions
// record when it has none, at every level; the record follows the incident to a new key and is
// deleted with it, in the same transaction as the incident.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/directory/open_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA3.h"
#include "data/tables/AA_RO2.h"
#include "library/browse/view_browse.h"
#include "library/checked/checked_steps.h"
#include "library/dialogs/date_dialogs.h"
#include "library/forms/record_form.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "library/search/search_dialogs.h"
#include "library/windows/event_table.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

constexpr const char* FindFields =
    "clip(AA3:ZMES) & ' ' & clip(AA15:NAMEMT) & ' ' & clip(AA15:NAMEPR) & ' ' & clip(AA15:MODEL)";

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

// The names of the incident directory's entries (1: who was harmed, 2: the harm), read by key
// into its buffer with the key (cleared when the entry is missing); the fields and the key found
// once.
class CategoryNames {
public:
    CategoryNames()
        : names_(tableOf("S6NSKAT")), category_(lib::fieldOf("S6NSKAT", "S6:KOD14")),
          code_(lib::fieldOf("S6NSKAT", "S6:KOD")), name_(lib::fieldOf("S6NSKAT", "S6:NAME")),
          key_(names_.description().keyIndex("S6:KNUM")), read_{name_}
    {
    }
    // Blank when missing.
    std::string operator()(int category, std::int64_t code)
    {
        // The key's two numbers; the read sets or blanks every other field.
        rt::Record& r = names_.record();
        r.setInteger(category_, category);
        r.setInteger(code_, code);
        // Only the name: the entry's descriptions are long and not shown.
        if (names_.getFields(key_, read_) != 0) {
            r.clear();
            return {};
        }
        return std::string(rt::clip(r.slot(name_).s));
    }

private:
    rt::TableCopy& names_;
    const int category_, code_, name_, key_;
    const std::vector<int> read_;
};

std::string categoryName(int category, std::int64_t code)
{
    return CategoryNames()(category, code);
}

// The device and the directory names of the incidents the list reads, each read once in a pass
// of the list: the list's key groups the incidents by device, and a page names a few directory
// entries many times. The window forgets them before each event it handles and after each form,
// so that a pass shows what the files held when it began.
class IncidentLookups {
public:
    IncidentLookups()
        : incidents_(tableOf("AA3")), devices_(tableOf("AA15")),
          incidentDevice_(lib::fieldOf("AA3", "AA3:IDMT")), harmedCode_(lib::fieldOf("AA3", "AA3:KOD1")),
          harmCode_(lib::fieldOf("AA3", "AA3:KOD2")), deviceId_(lib::fieldOf("AA15", "AA15:IDMT")),
          deviceKey_(devices_.description().keyIndex("AA15:KIDMT"))
    {
    }

    void forget()
    {
        harmed = harm = &blank_;
        names_.clear();
        read_ = false;
    }

    // The incident in the AA3 buffer: its device into the AA15 buffer (cleared when it is gone)
    // and the names of its two codes. With onlyShown the device's record holds only the fields
    // the list shows (a row read for the list).
    void lookUp(bool onlyShown = false)
    {
        const rt::Record& r = incidents_.record();
        const std::string_view id = rt::clip(r.slot(incidentDevice_).s);
        rt::Record& device = devices_.record();
        // The buffer still holds what the last read left there: the device, or nothing.
        if (!read_ || id != device_ || rt::clip(device.slot(deviceId_).s) != held_ ||
            (!onlyShown && !whole_)) {
            device.clear();
            device.setText(deviceId_, id);
            if ((onlyShown ? devices_.getFields(deviceKey_, shown_) : devices_.get(deviceKey_)) != 0)
                device.clear();
            device_.assign(id);
            held_.assign(rt::clip(device.slot(deviceId_).s));
            read_ = true;
            whole_ = !onlyShown;
        }
        harmed = &name(1, r.integer(harmedCode_));
        harm = &name(2, r.integer(harmCode_));
    }

    // A column's text of the device in the buffer; the field becomes one the rows read.
    std::function<std::string()> deviceColumn(const char* label)
    {
        const int field = devices_.description().fieldIndex(label);
        shown_.push_back(field);
        return [this, field] { return std::string(rt::clip(devices_.record().slot(field).s)); };
    }

    const std::string* harmed = &blank_; // the names of the incident looked up last
    const std::string* harm = &blank_;

private:
    const std::string& name(int category, std::int64_t code)
    {
        const auto [it, added] = names_.try_emplace({category, code});
        if (added)
            it->second = categoryName_(category, code);
        return it->second;
    }

    rt::TableCopy& incidents_;
    rt::TableCopy& devices_;
    const int incidentDevice_, harmedCode_, harmCode_, deviceId_, deviceKey_;
    CategoryNames categoryName_;
    std::map<std::pair<int, std::int64_t>, std::string> names_;
    std::vector<int> shown_; // the device's fields the list shows
    bool read_ = false, whole_ = false;
    std::string device_, held_; // the device asked for last, and the id its read left in the buffer
    const std::string blank_;
};

// ---- The administrative actions of the incident in the AA3 buffer.

// Where the actions record stands: the key it was found or added under.
struct ActionsKey {
    std::string device;
    std::int64_t date = 0;
};

// A new incident that has neither device nor date yet: its actions could be found under no key.
bool emptyKey(const ActionsKey& key)
{
    return key.device.empty() && key.date == 0;
}

// Reads the incident's actions into the AA_RO2 buffer; adds an empty record when there is none
// (errors of the add are not reported: the form shows the empty buffer all the same). A new
// incident without a key gets its record once it is added.
ActionsKey findOrAddActions()
{
    const rt::Record& incident = tableOf("AA3").record();
    const ActionsKey key{textOf(incident, "AA3:IDMT"), integerOf(incident, "AA3:DATNS")};
    rt::TableCopy& t = tableOf("AA_RO2");
    const auto prime = [&] {
        t.record().clear();
        t.record().setText(lib::fieldOf("AA_RO2", "RO2:IDMT"), key.device);
        t.record().setInteger(lib::fieldOf("AA_RO2", "RO2:DATNS"), key.date);
    };
    prime();
    if (t.get(t.description().keyIndex("RO2:KIDMT")) != 0) {
        prime();
        if (!emptyKey(key))
            t.add();
    }
    return key;
}

// Reads the actions record again by the key it stood under: false when it is gone.
bool readActions(const ActionsKey& key)
{
    rt::TableCopy& t = tableOf("AA_RO2");
    t.record().clear();
    t.record().setText(lib::fieldOf("AA_RO2", "RO2:IDMT"), key.device);
    t.record().setInteger(lib::fieldOf("AA_RO2", "RO2:DATNS"), key.date);
    return t.get(t.description().keyIndex("RO2:KIDMT")) == 0;
}

// The actions' controls: a date with its button, or a text, each with its prompt.
struct ActionControl {
    const char* prompt;
    const char* promptName;
    const char* name;
    const char* field;
    const char* button; // the date button; nullptr for a text
};
constexpr ActionControl Actions[] = {
    {"Дата начала:", "?AD:DATN:PROMPT", "?RO2:DATN", "RO2:DATN", "?BUTTON3"},
    {"Дата окончания:", "?AD:DATK:PROMPT", "?RO2:DATK", "RO2:DATK", "?BUTTON4"},
    {"Корректирующее воздействие:", "?AD:KOR:PROMPT", "?RO2:KOR", "RO2:KOR", nullptr},
    {"Управляющее воздействие:", "?AD:UPR:PROMPT", "?RO2:UPR", "RO2:UPR", nullptr},
    {"Дополнительно:", "?AD:DOP:PROMPT", "?RO2:DOP", "RO2:DOP", nullptr},
};

class IncidentActionsForm final : public lib::RecordForm {
public:
    IncidentActionsForm(lib::FormDescription d, ActionsKey key)
        : RecordForm(std::move(d)), key_(std::move(key))
    {
    }

protected:
    void build(rt::Window& w) override
    {
        w.addLabel("Административные воздействия", "?STRING2");
        for (const ActionControl& a : Actions) {
            w.addLabel(a.prompt, a.promptName);
            w.sameLine();
            w.addEntry(a.button ? "@d6.b" : "@s255", a.name);
            if (a.button) {
                w.sameLine();
                w.addButton("...", a.button);
            }
        }
    }

    void opened() override
    {
        rt::Window& w = window();
        const rt::Record& r = record();
        w.setText(w.controlNumber("?N1"), categoryName(1, integerOf(r, "AA3:KOD1")));
        w.setText(w.controlNumber("?N2"), categoryName(2, integerOf(r, "AA3:KOD2")));
        showActions();
        if (readOnly())
            for (const ActionControl& a : Actions) {
                w.disable(w.controlNumber(a.name));
                if (a.button)
                    w.disable(w.controlNumber(a.button));
            }
    }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        rt::Window& w = window();
        if (ev.control == w.controlNumber("?BUTTON5")) {
            showCard();
            return true;
        }
        for (const ActionControl& a : Actions)
            if (a.button && ev.control == w.controlNumber(a.button)) {
                chooseDate(a);
                return true;
            }
        return false;
    }

    // OK writes the actions first, whatever becomes of the incident (a failed write is not
    // reported); then the incident completes.
    long ValidateControls() override
    {
        takeActions();
        if (readActionsKeepingEdits())
            tableOf("AA_RO2").put();
        return RecordForm::ValidateControls();
    }

private:
    void showActions()
    {
        rt::Window& w = window();
        const rt::Record& r = tableOf("AA_RO2").record();
        for (const ActionControl& a : Actions) {
            const std::string v = textOf(r, a.field);
            w.setValue(w.controlNumber(a.name), a.button && v == "0" ? std::string() : v);
        }
    }

    // The actions as the controls show them, into the AA_RO2 buffer.
    void takeActions()
    {
        rt::Window& w = window();
        rt::Record& r = tableOf("AA_RO2").record();
        for (const ActionControl& a : Actions) {
            const std::string v = w.value(w.controlNumber(a.name));
            if (a.button)
                r.setInteger(lib::fieldOf("AA_RO2", a.field), std::atoll(v.c_str()));
            else
                r.setText(lib::fieldOf("AA_RO2", a.field), v);
        }
    }

    // The stored record read again under its key, with the edits in the buffer kept.
    bool readActionsKeepingEdits()
    {
        const rt::Record edits = tableOf("AA_RO2").record();
        rt::Record& r = tableOf("AA_RO2").record();
        if (emptyKey(key_) || !readActions(key_)) {
            r = edits;
            return false;
        }
        for (const ActionControl& a : Actions) {
            const int f = lib::fieldOf("AA_RO2", a.field);
            r.setText(f, edits.text(f));
        }
        return true;
    }

    void chooseDate(const ActionControl& a)
    {
        takeActions();
        rt::Record& r = tableOf("AA_RO2").record();
        const std::string chosen = lib::UserDate(textOf(r, a.field));
        if (!chosen.empty())
            r.setInteger(lib::fieldOf("AA_RO2", a.field), std::atoll(chosen.c_str()));
        showActions();
    }

    // The incident card, read-only; the form's record and the actions stay as they are.
    void showCard()
    {
        takeFields();
        takeActions();
        const rt::Record incident = record();
        const rt::Record actions = tableOf("AA_RO2").record();
        glo::thread().REQUEST = glo::request::View;
        glo::thread().RESPONSE = 0;
        lib::callProcedure("UPAA3");
        record() = incident;
        tableOf("AA_RO2").record() = actions;
    }

    ActionsKey key_;
};

// Inside the incident's own update or delete: the actions record read at opening takes the
// incident's new device and date, or goes with the deleted incident. Nothing to do when it is gone
// or the key stays; a write that fails is reported and undoes the incident's write too.
int followIncident(const ActionsKey& key, bool deleted)
{
    if (emptyKey(key) || !readActions(key))
        return 0;
    rt::TableCopy& actions = tableOf("AA_RO2");
    if (deleted)
        return lib::CheckedDelete(actions, lib::NoKey, "DELS");
    const rt::Record& incident = tableOf("AA3").record();
    const std::string device = textOf(incident, "AA3:IDMT");
    const std::int64_t date = integerOf(incident, "AA3:DATNS");
    if (device == key.device && date == key.date)
        return 0;
    actions.record().setText(lib::fieldOf("AA_RO2", "RO2:IDMT"), device);
    actions.record().setInteger(lib::fieldOf("AA_RO2", "RO2:DATNS"), date);
    return lib::CheckedPut(actions, 0, lib::NoKey, "UPD");
}

lib::FormDescription actionsForm(const ActionsKey& key)
{
    const auto label = [](const char* text, const char* name, bool beside = false) {
        return FormField{.prompt = text, .kind = FieldKind::Label, .name = name, .beside = beside};
    };
    const auto entry = [](const char* prompt, const char* field, const char* picture = "") {
        return FormField{.prompt = prompt, .field = field, .picture = picture};
    };
    lib::FormDescription d;
    d.table = "AA3";
    d.title = "Неблагоприятное событие (инцидент)";
    d.fields = {
        label("Неблагоприятное событие (инцидент)", "?STRING1"),
        entry("Дата события:", "AA3:DATNS", "@d6.b"),
        {.prompt = "Карточка", .kind = FieldKind::Button, .name = "?BUTTON5", .beside = true},
        label("Пострадавший:", "?PROMPT13"),
        label("", "?N1", true),
        label("Причиненный вред:", "?PROMPT14"),
        label("", "?N2", true),
        entry("Заключение:", "AA3:ZMES"),
        entry("Кто дал заключение:", "AA3:NAMEO"),
        {.prompt = "Принятые меры:", .field = "AA3:MER", .kind = FieldKind::Text},
        entry("Номер отчета по безопасности:", "AA3:NOTCH"),
        entry("Дата отчета:", "AA3:DATOTCH", "@d6.b"),
        entry("Кем составлен отчет:", "AA3:NAMEP"),
    };
    d.lookupTables = {"AA_RO2", "S6NSKAT"};
    d.viewRule = lib::ViewRule::Level;
    const auto joined = [key](bool deleted) {
        return data::JoinedWrites{{AA_RO2::table}, [key, deleted] { return followIncident(key, deleted); }};
    };
    d.update = [joined] { return data::RIUpdate(AA3::table, 1, joined(false)); };
    d.erase = [joined] { return data::RIDelete(AA3::table, joined(true)); };
    d.snapshot = [] { data::RISnap("AA3"); };
    return d;
}

// After an insert: the actions, as OK left them in the buffer, under the new incident's key when
// it had none at opening; else the record added at opening moved to the key the incident took.
void followInsert(const ActionsKey& key)
{
    if (glo::thread().RESPONSE != 1)
        return;
    if (!emptyKey(key)) {
        followIncident(key, false);
        return;
    }
    rt::TableCopy& actions = tableOf("AA_RO2");
    const rt::Record& incident = tableOf("AA3").record();
    actions.record().setText(lib::fieldOf("AA_RO2", "RO2:IDMT"), textOf(incident, "AA3:IDMT"));
    actions.record().setInteger(lib::fieldOf("AA_RO2", "RO2:DATNS"), integerOf(incident, "AA3:DATNS"));
    actions.add();
}

} // namespace

void UPAA3RO2()
{
    const long request = glo::thread().REQUEST;
    data::OpenTables open{"AA_RO2", "AA3", "S6NSKAT"};
    const ActionsKey key = findOrAddActions();
    IncidentActionsForm(actionsForm(key), key).run();
    if (request == glo::request::Insert)
        followInsert(key);
}

namespace {

// The list of incidents, and one handler an event it answers.
class IncidentsWindow {
public:
    explicit IncidentsWindow(lib::WindowProtocol& protocol);

    void run();

private:
    lib::BrowseDescription listDescription();
    void take(const rt::Event& ev);
    void closeWindow();
    void find();

    lib::UpdateForm& form_;
    const bool selecting_;
    data::OpenTables open_{"AA_RO2", "AA15", "AA3", "S6NSKAT"};
    rt::TableCopy& incidents_ = tableOf("AA3");
    // Each incident read takes its device and the names of its two directory codes (a device that
    // is gone leaves its columns blank): the list pages the incidents by their own key.
    const std::shared_ptr<IncidentLookups> lookups_ = std::make_shared<IncidentLookups>();
    rt::Window w_{"Неблагоприятные события (инциденты), связанные с МИ"};
    int list_ = 0, find_ = 0, close_ = 0;
    lib::ViewBrowse browse_{w_, incidents_, listDescription()};
    const lib::EventTable<IncidentsWindow> handlers_{{close_, &IncidentsWindow::closeWindow},
                                                     {find_, &IncidentsWindow::find}};
};

IncidentsWindow::IncidentsWindow(lib::WindowProtocol& protocol)
    : form_(protocol.form()), selecting_(protocol.selectMode())
{
}

lib::BrowseDescription IncidentsWindow::listDescription()
{
    lib::BrowseDescription d;
    d.list = list_ = w_.addList({"Дата сбытия", "Пострадавший", "Причиненный вред", "Наименование МИ",
                                 "Марка, модель", "Предприятие изготовитель", "Унакальный индекс MT"},
                                "?Q:BR");
    d.locatorControl = w_.addLabel("", "?C:Q:BR:LOC");
    find_ = w_.addButton("Найти", "?BFIND");
    w_.setIcon(find_, "FIND.GIF");
    const int sel = w_.addButton("Выбрать", "?BSEL");
    d.insertButton = w_.addButton("Добавить", "?BINS");
    d.changeButton = w_.addButton("Изменить", "?BCHAN");
    d.deleteButton = w_.addButton("Удалить", "?BDEL");
    close_ = w_.addButton("Закрыть", "?CLOSE");
    if (!selecting_)
        w_.hide(sel);
    else
        d.selectButton = sel;

    const int incidentDevice = lib::fieldOf("AA3", "AA3:IDMT");
    const int incidentDate = lib::fieldOf("AA3", "AA3:DATNS");
    std::shared_ptr<IncidentLookups> lookups = lookups_;
    d.lookup = [lookups] { lookups->lookUp(); };
    d.rowLookup = [lookups] { lookups->lookUp(true); };
    d.columns = {{incidentDate, "@d06.b"},
                 {-1, "@s100", -1, [lookups] { return *lookups->harmed; }},
                 {-1, "@s100", -1, [lookups] { return *lookups->harm; }},
                 {-1, "@s200", -1, lookups->deviceColumn("AA15:NAMEMT")},
                 {-1, "@s50", -1, lookups->deviceColumn("AA15:MODEL")},
                 {-1, "@s125", -1, lookups->deviceColumn("AA15:NAMEPR")},
                 {incidentDevice, "@s40"}};
    d.orders = {lib::BrowseOrder(incidents_.description().keyIndex("AA3:KIDMT"), incidentDate)};
    d.popupUpdates = false;
    d.readInOneTransaction = true; // the lookup only reads
    d.form = [lookups] {
        lib::callProcedure("UPAA3RO2");
        lookups->forget();
    };
    return d;
}

void IncidentsWindow::run()
{
    form_.Open(w_, list_);
    glo::thread().RESPONSE = 2;
    lib::takeEvents(w_, *this, &IncidentsWindow::take);
    if (browse_.REQUEST == 1)
        form_.RS = 1;
}

void IncidentsWindow::take(const rt::Event& ev)
{
    lookups_->forget();
    form_.TakeEvent(ev);
    if (!handlers_.take(*this, ev))
        browse_.TakeEvent(ev);
}

void IncidentsWindow::closeWindow()
{
    form_.RS = 2;
    w_.close();
}

void IncidentsWindow::find()
{
    lib::findInList(browse_, find_, list_, FindFields);
}

} // namespace

void BRAA3()
{
    lib::WindowProtocol protocol;
    IncidentsWindow(protocol).run();
}

} // namespace hospital
