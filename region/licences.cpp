// An organisation's licence (UPAA_RO1LIZ), with its suspensions and the kinds of works it covers
// among the organisation's kinds of activity, and one suspension of it (UPAA_RO1LIZD). Neither
// checks the installation level or a right.
#include "region/card_steps.h"
#include "region/region_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA_RO1LIZ.h"
#include "data/tables/AA_RO1LIZD.h"
#include "data/tables/AA_RO1LIZVID.h"
#include "data/tables/AA_RO1VD.h"
#include "data/tables/S4VIDD.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/mark_list.h"
#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace region {

using lib::FieldKind;

namespace {

// A licence's key: its organisation, issue date and registration number.
struct LicenceKey {
    std::string okpo;
    long datlic = 0;
    std::string regnom;

    // The inverse of into: the two are used as a pair to lift a key out of a licence record and
    // put it back. A key field added to one has to be added to the other.
    static LicenceKey of(const rt::Record& r)
    {
        return {lib::clipped(r, AA_RO1LIZ::OKPO.index), long(r.integer(AA_RO1LIZ::DATLIC.index)),
                lib::clipped(r, AA_RO1LIZ::REGNOM.index)};
    }
    void into(rt::Record& r) const
    {
        r.setText(AA_RO1LIZ::OKPO.index, okpo);
        r.setInteger(AA_RO1LIZ::DATLIC.index, datlic);
        r.setText(AA_RO1LIZ::REGNOM.index, regnom);
    }
};

// The name given here is what ties the button to its date, through the pairs in dateButtons; a
// button missing there would have no field to fill.
lib::FormField dateButton(const char* name)
{
    return {.prompt = "...", .kind = FieldKind::Button, .name = name, .beside = true, .group = "?TAB1"};
}

// Describes the licence card as data: fields, lookups, defaults and the way records are written.
// The suspension list and the list of kinds are not part of it; LicenceForm::build adds them to
// the window by hand.
lib::FormDescription licenceDescription()
{
    lib::FormDescription d;
    d.table = "AA_RO1LIZ";
    d.lookupTables = {"AA_RO1", "AA_RO1LIZD", "AA_RO1LIZVID", "AA_RO1VD", "S4VIDD", "S4VIDDOC"};
    d.viewRule = lib::ViewRule::None;
    d.groups = {{"?TAB1", "Лицензия", "?SHEET1"}, {"?TAB2", "Содержание", "?SHEET1"}};
    const std::string date = "@d6.b";
    d.fields = {
        {.prompt = "Вид документа:",
         .field = "S41:NAME",
         .picture = "@S120",
         .readOnly = true,
         .group = "?TAB1"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BVD", .beside = true, .group = "?TAB1"},
        {.prompt = "Организация, выдавшая документ:",
         .field = "AL:ORG",
         .picture = "@S100",
         .group = "?TAB1"},
        {.prompt = "Регистрационный номер:", .field = "AL:REGNOM", .picture = "@S50", .group = "?TAB1"},
        {.prompt = "Дата выдачи:", .field = "AL:DATLIC", .picture = date, .group = "?TAB1"},
        dateButton("?BUTTON3"),
        {.prompt = "Срок действия:", .field = "AL:DATENDLIC", .picture = date, .group = "?TAB1"},
        dateButton("?BUTTON4"),
        {.prompt = "Основание:", .field = "AL:OCN", .picture = "@S100", .group = "?TAB1"},
        {.prompt = "Сведения о регистрации в реестрах:",
         .field = "AL:REES",
         .picture = "@S100",
         .group = "?TAB1"},
        {.prompt = "Дата аннулирования:", .field = "AL:DATAN", .picture = date, .group = "?TAB1"},
        dateButton("?BUTTON5"),
        {.field = "AL:MES", .kind = FieldKind::Text, .group = "?TAB2"},
    };
    // The first pair takes the licence's AL:VID into the lookup as the code to look for, the
    // second brings the chosen S41:KOD back into AL:VID. The name on the form is read-only and
    // follows from that code.
    d.lookupRules = {{"?BVD", "BRS4VIDDOC", "S4VIDDOC", {{"S41:KOD", "AL:VID"}}, {{"AL:VID", "S41:KOD"}}}};
    d.dateButtons = {{"?BUTTON3", "AL:DATLIC"}, {"?BUTTON4", "AL:DATENDLIC"}, {"?BUTTON5", "AL:DATAN"}};
    // A new licence: of the organisation in the AA_RO1 buffer, of the first kind.
    d.insertDefaults = {{"AL:OKPO", "RO1:OKPO"}, {"AL:VID", "1", lib::InsertValue::Text}};
    // The document kind's name, by the kind's code the licence holds as text.
    d.lookups = {{"S4VIDDOC", "S41:KKOD", {{"S41:KOD", "AL:VID"}}}};
    // Writing goes through the integrity calls because suspensions and links to kinds repeat the
    // licence's organisation, date and number; a key changed in the licence alone would leave them
    // without their licence.
    d.update = [] { return data::RIUpdate(AA_RO1LIZ::table, 1); };
    d.erase = [] { return data::RIDelete(AA_RO1LIZ::table); };
    d.snapshot = [] { data::RISnap("AA_RO1LIZ"); };
    return d;
}

// The organisation's kinds of activity, marked where the licence covers them.
class KindsList final : public lib::MarkedList {
public:
    KindsList(rt::Window& w, lib::BrowseDescription bd, std::function<LicenceKey()> licence)
        : MarkedList(w, data::threadTable(AA_RO1VD::table.number), std::move(bd),
                     {.linkTable = "AA_RO1LIZVID",
                      .linkKey = "ALV:KOKPO",
                      .setLink = [this](rt::Record& link) { setLink(link); }}),
          licence_(std::move(licence))
    {
    }

private:
    void setLink(rt::Record& link)
    {
        // The key is asked for anew for each link, not kept, so a mark set after the number or
        // date was edited carries the edited key. The kind's code comes from the activity record
        // now in the list's table buffer.
        const LicenceKey k = licence_();
        link.setText(AA_RO1LIZVID::OKPO.index, k.okpo);
        link.setInteger(AA_RO1LIZVID::DATLIC.index, k.datlic);
        link.setText(AA_RO1LIZVID::REGNOM.index, k.regnom);
        link.setInteger(AA_RO1LIZVID::KOD.index, table().record().integer(AA_RO1VD::KOD.index));
    }

    std::function<LicenceKey()> licence_;
};

// Works with two keys at once. stored_, taken when the window is built, finds the suspensions and
// the organisation's kinds; the key now on the form goes into new marks. The two differ as soon as
// the user edits the date or number, and mixing them up would detach rows from their licence.
class LicenceForm final : public lib::RecordForm {
public:
    LicenceForm() : RecordForm(licenceDescription()) {}

    // Returns 0 to accept, or the control to go back to. The base checks run first, and their
    // refusal is passed on unchanged.
    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls())
            return refused;
        const rt::Record& r = record();
        if (periodReversed(r.integer(AA_RO1LIZ::DATLIC.index), r.integer(AA_RO1LIZ::DATENDLIC.index),
                           false)) {
            tellPeriodReversed();
            return fieldControl("AL:DATENDLIC");
        }
        return 0;
    }

protected:
    void build(rt::Window& w) override
    {
        // Has to be taken before the user can edit anything, since it stands for the key under
        // which the licence's suspensions are stored.
        stored_ = LicenceKey::of(record());
        w.into(groupControl("?TAB1"));
        lib::BrowseDescription s;
        s.list = w.addList({"Дата приостановки", "Дата возобновления", "Основание"}, "?Q:BR");
        w.into(w.addGroup("", "?GROUP1"));
        s.insertButton = w.addButton("Добавить", "?BINS");
        s.changeButton = w.addButton("Изменить", "?BCHAN");
        s.deleteButton = w.addButton("Удалить", "?BDEL");
        // Leaves ?GROUP1 again, so that the list of kinds and its button land on the tab itself.
        // Inside the group they would vanish with it when opened hides it for a new licence.
        w.into(groupControl("?TAB1"));
        s.columns = {{AA_RO1LIZD::DATP.index, "@d6.b"},
                     {AA_RO1LIZD::DATAN.index, "@d6.b"},
                     {AA_RO1LIZD::OCN.index, "@s100"}};
        // The three ranges together single out one licence, and they read stored_ through
        // functions, so typing in the key fields does not empty the list. The date is passed as
        // the text of its number.
        lib::BrowseOrder byLicence(AA_RO1LIZD::KOKPO.index);
        byLicence.range = {{AA_RO1LIZD::OKPO.index, [this] { return stored_.okpo; }},
                           {AA_RO1LIZD::DATLIC.index, [this] { return std::to_string(stored_.datlic); }},
                           {AA_RO1LIZD::REGNOM.index, [this] { return stored_.regnom; }}};
        s.orders = {byLicence};
        // The suspension's form takes the licence's key from the buffer: the stored one, with which
        // the suspensions stand until OK carries a changed key into them.
        s.form = [this] {
            // If the number was "A-1" and now reads "A-2" unsaved, the buffer holds "A-1" while
            // the suspension form runs, so a new suspension gets "A-1" and shows in this list.
            // Then "A-2" is put back and the user's edit is kept.
            const LicenceKey typed = LicenceKey::of(record());
            stored_.into(record());
            lib::callProcedure("UPAA_RO1LIZD");
            typed.into(record());
        };
        suspensions_ = std::make_unique<lib::ViewBrowse>(w, data::threadTable(AA_RO1LIZD::table.number), s);

        lib::BrowseDescription k;
        k.list = w.addList({"Вид работ", "ОКПО орг.", "Дата выдачи лицензии", "Регистрационный номер",
                            "Код вида деятельности", "Код"},
                           "?Q:BR:1");
        mark_ = w.addButton("Отметить", "?BMK");
        w.into(0);
        // Both names refer to the thread's table buffers, not to locals, so the column functions
        // can go on using them after build returns. Each function reads what the buffer holds when
        // a row is drawn.
        const rt::Record& kind = data::threadTable(S4VIDD::table.number).record();
        const rt::Record& link = data::threadTable(AA_RO1LIZVID::table.number).record();
        k.columns = {{-1, "", -1, [&kind] { return lib::clipped(kind, S4VIDD::NAME.index); }},
                     {-1, "", -1, [&link] { return lib::clipped(link, AA_RO1LIZVID::OKPO.index); }},
                     {-1, "", -1,
                      [&link] {
                          return rt::formatValue(std::to_string(link.integer(AA_RO1LIZVID::DATLIC.index)),
                                                 "@d6.b");
                      }},
                     {-1, "", -1, [&link] { return lib::clipped(link, AA_RO1LIZVID::REGNOM.index); }},
                     {-1, "", -1,
                      [&link] {
                          const long kod = long(link.integer(AA_RO1LIZVID::KOD.index));
                          // A code of 0 is shown as blank, so an activity without a link does not
                          // appear to have a code.
                          return kod ? std::to_string(kod) : std::string();
                      }},
                     {AA_RO1VD::KOD.index, "@n_9"}};
        // The list holds the activities of the organisation in the stored key, whether or not the
        // licence covers them; the marks tell which are covered.
        describeOrganisationKinds(k, [this] { return stored_.okpo; });
        // Marks go by the licence's key as it stands on the form when the mark is set.
        kinds_ = std::make_unique<KindsList>(w, k, [this] {
            // Moves what is typed on the screen into the record first. Without it a mark set right
            // after an edit would be written under the key as it was before the edit.
            takeFields();
            return LicenceKey::of(record());
        });
    }

    void opened() override
    {
        if (once_)
            return;
        // Later calls do nothing, so the controls are hidden only once.
        once_ = true;
        // A licence still being inserted has no stored key to which suspensions could belong, so
        // the buttons for them are hidden.
        if (ORQ == lib::request::Insert)
            window().hide(window().controlNumber("?GROUP1"));
        // Only an insert or a change writes marks.
        if (ORQ != lib::request::Insert && ORQ != lib::request::Change)
            window().hide(mark_);
    }

    // Handles marking itself and passes the rest on to both lists. Returning true ends the event;
    // false lets the form go on with it.
    bool takeEvent(const rt::Event& ev) override
    {
        rt::Window& w = window();
        const int kindsControl = w.controlNumber("?Q:BR:1");
        const bool writes = ORQ == lib::request::Insert || ORQ == lib::request::Change;
        const bool toggle = (ev.number == rt::event::Accepted && ev.control == mark_) ||
                            (ev.control == kindsControl && ev.number == rt::event::AlertKey &&
                             ev.keyCode == rt::key::MouseLeft2);
        // The event is used up even when the form may not write: hiding the button does not stop
        // the mouse alert on the list, so the request is checked here as well.
        if (toggle) {
            if (writes)
                kinds_->marks().toggle();
            return true;
        }
        if (suspensions_)
            suspensions_->TakeEvent(ev);
        if (kinds_)
            kinds_->TakeEvent(ev);
        return false;
    }

private:
    // Set once in build and not changed by edits; into the record it goes only for the time the
    // suspension form runs.
    LicenceKey stored_;
    int mark_ = 0;
    bool once_ = false;
    std::unique_ptr<lib::ViewBrowse> suspensions_;
    std::unique_ptr<KindsList> kinds_;
};

lib::FormDescription suspensionDescription()
{
    lib::FormDescription d;
    d.table = "AA_RO1LIZD";
    // The licence's table is listed because the defaults of a new suspension are copied from its
    // buffer, which the caller must have filled.
    d.lookupTables = {"AA_RO1LIZ"};
    d.viewRule = lib::ViewRule::None;
    d.fields = {
        {.prompt = "Дата приостановки:", .field = "ALD:DATP", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true},
        {.prompt = "Дата возобновления:", .field = "ALD:DATAN", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON4", .beside = true},
        {.prompt = "Основание:", .field = "ALD:OCN", .picture = "@S100"},
    };
    d.dateButtons = {{"?BUTTON3", "ALD:DATP"}, {"?BUTTON4", "ALD:DATAN"}};
    // The suspension belongs to the licence in the AA_RO1LIZ buffer.
    d.insertDefaults = {{"ALD:OKPO", "AL:OKPO"}, {"ALD:REGNOM", "AL:REGNOM"}, {"ALD:DATLIC", "AL:DATLIC"}};
    d.update = [] { return data::RIUpdate(AA_RO1LIZD::table, 1); };
    d.erase = [] { return data::RIDelete(AA_RO1LIZD::table); };
    d.snapshot = [] { data::RISnap("AA_RO1LIZD"); };
    return d;
}

// The card of one suspension. It does not ask for the licence: a new record takes the whole key
// from the AA_RO1LIZ buffer, so the caller decides which licence it belongs to.
class SuspensionForm final : public lib::RecordForm {
public:
    SuspensionForm() : RecordForm(suspensionDescription()) {}

    // A suspension not yet resumed (no resumption date) is recorded as it is; a resumption before
    // the suspension is refused.
    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls())
            return refused;
        const rt::Record& r = record();
        if (periodReversed(r.integer(AA_RO1LIZD::DATP.index), r.integer(AA_RO1LIZD::DATAN.index), true)) {
            // The user is told first, then sent back to the resumption date; the returned control
            // keeps the record from being accepted.
            tellPeriodReversed();
            return fieldControl("ALD:DATAN");
        }
        return 0;
    }
};

} // namespace

void UPAA_RO1LIZ()
{
    LicenceForm().run();
}

// LicenceForm calls this by its name through the procedure registry, with the stored key placed in
// the AA_RO1LIZ buffer beforehand; renaming it means changing that call too.
void UPAA_RO1LIZD()
{
    SuspensionForm().run();
}

} // namespace region
