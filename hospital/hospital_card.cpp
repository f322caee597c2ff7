// The hospital card "UPAA1" over AA1, with the tabs "Карточка", "Дополнительно", "Договоры" and
// "Лицензии" (the last two are filled by the contracts and licences windows), and the form of one
// OKVED code of the hospital "UPAA1OKV" over AA1OKV.
//
// The insurance organisations of the hospital (AA1OR) are written at once, in short transactions of
// their own, whatever the card's OK or Cancel does later. A completed card whose OKPO code changed
// carries the new code into the region's organisation that held the old one through the
// organisation's update routine, so that the records naming the organisation by its code follow it.
#include "hospital/card_contracts.h"
#include "hospital/card_licences.h"
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/application_tables.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

// ---- The hospital card ----------------------------------------------------------------------------

constexpr const char* InsuranceList = "?InsuranceList";

// Builds a button for the tab "?TabCard". By default it stands beside the control listed before
// it, so a "..." button must follow its own field in cardFields(). Buttons of the tab "?TabMore"
// are written out in full there because this helper fixes the group.
FormField button(const char* prompt, const char* name, bool beside = true)
{
    return {.prompt = prompt, .kind = FieldKind::Button, .name = name, .beside = beside, .group = "?TabCard"};
}

// Builds an entry field of the tab "?TabCard" bound to a column of AA1. It gets no control name of
// its own, so code that needs its control asks fieldControl() with the column label, as
// takeEvent() does for "AA1:NAME".
FormField onCard(const char* prompt, const char* field, const char* picture = "")
{
    return {.prompt = prompt, .field = field, .picture = picture, .group = "?TabCard"};
}

std::vector<FormField> cardFields()
{
    // The order of this list matters: an entry marked beside belongs to the entry just before it,
    // so moving a field without its button or its read-only name would attach them to another
    // field.
    std::vector<FormField> f = {
        {.prompt = "Код ОКПО:",
         .field = "AA1:OKPO",
         .picture = "@s11",
         .name = "?SOKPO",
         .group = "?TabCard"},
        onCard("ОКФС:", "AA1:KFC", "@s10"),
        button("...", "?BUTTON17"),
        onCard("ОКОПФ:", "AA1:KOPF", "@s10"),
        button("...", "?BUTTON18"),
        onCard("ОКОГУ:", "AA1:OKOGU", "@s10"),
        button("...", "?BGU"),
        {.prompt = "ОКВЭД:",
         .kind = FieldKind::List,
         .name = "?Q:BR:2",
         .tip = "Ins - добавить\r\nCtrl-Enter - Изменить\r\nDel - удалить",
         .group = "?TabCard",
         .columns = {"Код ОКВЭД"}},
        {.prompt = "Тип ЛПУ:", .kind = FieldKind::Label, .name = "?TypePrompt", .group = "?TabCard"},
        button("...", "?BUTTON11"),
        {.prompt = " ", .kind = FieldKind::Label, .name = "?CD", .beside = true, .group = "?TabCard"},
        onCard("Полное наименование:", "AA1:NAME", "@s255"),
        onCard("Краткое наименование:", "AA1:LNAME", "@s60"),
        onCard("Число коек или посещений в смену:", "AA1:MO", "@s10"),
        onCard("ОГРН:", "AA1:REGNUM", "@s50"),
        onCard("Дата регистрации:", "AA1:DATREG", "@d6.b"),
        button("...", "?BDR"),
        onCard("Числ. контингента:", "AA1:KOLC", "@s10"),
        {.prompt = "Дата утверждения положения о метрологической службе:",
         .field = "AA1:DATLIC",
         .picture = "@d6.b",
         .group = "?TabCard"},
        {.prompt = "...",
         .kind = FieldKind::Button,
         .name = "?BUTTON5:2",
         .beside = true,
         .group = "?TabCard"},
        {.prompt = "Номер приказа о создании службы:",
         .field = "AA1:TT",
         .picture = "@s22",
         .group = "?TabCard"},
        {.prompt = "Дата приказа:", .field = "AA1:DATENDLIC", .picture = "@d6.b", .group = "?TabCard"},
        {.prompt = "...",
         .kind = FieldKind::Button,
         .name = "?BUTTON6:2",
         .beside = true,
         .group = "?TabCard"},
        onCard("Регион:", "AA1:OKATO1", "@s2"),
        button("...", "?BRG"),
        {.field = "AA1:RNAME", .picture = "@s40", .readOnly = true, .beside = true, .group = "?TabCard"},
        onCard("Район:", "AA1:OKATO2", "@s3"),
        button("...", "?BRA"),
        {.field = "AA1:RANAME", .picture = "@s60", .readOnly = true, .beside = true, .group = "?TabCard"},
        onCard("Насел.\nпункт:", "AA1:SITY", "@s50"),
        button("...", "?BUTTON4"),
        onCard("Индекс:", "AA1:INDEX", "@s6"),
        onCard("Адрес:", "AA1:ADDR", "@s150"),
        onCard("Телефонный код населенного пункта:", "AA1:KG", "@s10"),
        onCard("Факс:", "AA1:FX", "@s60"),
        onCard("Руководитель:", "AA1:FIOR", "@s120"),
        onCard("Телефон руководителя:", "AA1:TL", "@s60"),
        onCard("Контактная персона:", "AA1:CONTACT", "@s120"),
        onCard("Контактный телефон:", "AA1:TLC", "@s60"),
        onCard("Главный метролог:", "AA1:GLM", "@s120"),
        onCard("Эл. почта:", "AA1:ML", "@s60"),
        onCard("ИНН / КПП:", "AA1:INN", "@s50"),
        {.field = "AA1:KPP", .picture = "@s20", .beside = true, .group = "?TabCard"},
        onCard("Адрес сайта в интернет:", "AA1:WW", "@s60"),
        onCard("Банк. реквизиты:", "AA1:BANK", "@s255"),
        onCard("Дополнительно:", "AA1:DOP", "@s255"),
        // The tab "Дополнительно".
        {.prompt = "Вышестоящая орг.:",
         .field = "AA1:NAMEO",
         .picture = "@s125",
         .readOnly = true,
         .group = "?TabMore"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BORG", .beside = true, .group = "?TabMore"},
        {.prompt = "Сброс", .kind = FieldKind::Button, .name = "?BVO", .beside = true, .group = "?TabMore"},
        {.prompt = "Страховые организации:",
         .kind = FieldKind::List,
         .name = InsuranceList,
         .group = "?TabMore",
         .columns = {"Код ОКПО ОРГ.", "Код ОКПО", "Полное наименование организации"}},
        {.prompt = "Добавить", .kind = FieldKind::Button, .name = "?BADD", .group = "?TabMore"},
        {.prompt = "Удалить",
         .kind = FieldKind::Button,
         .name = "?BDEL:2",
         .beside = true,
         .group = "?TabMore"},
        {.prompt = "Замечания:", .field = "AA1:POG", .kind = FieldKind::Text, .group = "?TabMore"},
        // The tabs the contracts and licences windows fill.
    };
    // The fields of the contracts and licences tabs come from their own modules and go after the
    // card's own, so the names used there must not clash with the names above.
    for (const auto& tab : {contractsTabFields(), licencesTabFields()})
        f.insert(f.end(), tab.begin(), tab.end());
    return f;
}

// The hospital's insurance organisations: {OKPO code, name}, in the order of the names.
std::vector<std::pair<std::string, std::string>> insurers(const std::string& hospital)
{
    std::vector<std::pair<std::string, std::string>> out;
    rt::TableCopy& links = tableOf("AA1OR");
    // The buffer is cleared first so that nothing left from an earlier read takes part in the key;
    // only the hospital's identifier then sets the place where reading starts.
    links.record().clear();
    links.record().setText("AA1OR:ID", hospital);
    const int key = links.description().keyIndex("AA1OR:KID");
    if (links.setAtBuffer(key) != 0)
        return out;
    // The links of one hospital stand together in the key, so the loop ends at the first link of
    // another one. With links of hospitals A, B, B, C and a start at B, it takes two records and
    // stops at C. A hospital without links gives an empty list.
    while (links.next() == 0 && textOf(links.record(), "AA1OR:ID") == hospital) {
        const std::string okpo = textOf(links.record(), "AA1OR:OOKPO");
        // The name is not stored in the link, so it is read from AA_RO1 by the code. This
        // overwrites the AA_RO1 buffer on each pass; a caller that still needs a value from that
        // buffer must copy it first.
        setBuffer("AA_RO1", "RO1:OKPO", okpo);
        readByKey("AA_RO1", "RO1:KOKPO");
        out.emplace_back(okpo, bufferText("AA_RO1", "RO1:NAME"));
    }
    // The key yields the links in its own order, so they are sorted by name here; organisations
    // with equal names keep the order in which they were read.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// Adds (add) or removes the link of the hospital to an insurance organisation in a one-second
// transaction; a failure is rolled back without a word.
bool writeInsurer(const std::string& hospital, const std::string& okpo, bool add)
{
    rt::TableCopy& links = tableOf("AA1OR");
    // The transaction covers AA1OR alone and is separate from the card's own saving. If it does
    // not start, the function answers false before the link buffer is touched.
    rt::DataTransaction transaction(links.session(), {&links}, 1);
    if (transaction.error() != 0)
        return false;
    links.record().clear();
    links.record().setText("AA1OR:ID", hospital);
    links.record().setText("AA1OR:OOKPO", okpo);
    int rc = 0;
    // Adding stores the buffer as filled above. Removing must first find the record by hospital
    // and code, because erase() works on the record that was read; if the link is not found,
    // nothing is erased and the answer is false.
    if (add)
        rc = links.add();
    else if ((rc = links.get(links.description().keyIndex("AA1OR:KID"))) == 0)
        rc = links.erase();
    // The commit is tried only after the write succeeded, and true means that both went through.
    return rc == 0 && transaction.commit() == 0;
}

class HospitalCard : public lib::RecordForm {
public:
    // Both tab objects are built over this card and are members of it, so they live exactly as
    // long as the form. Their contents are filled later, from opened().
    explicit HospitalCard(lib::FormDescription d)
        : RecordForm(std::move(d)), contracts_(*this), licences_(*this)
    {
    }

    // The OKPO code the card opened with.
    std::string openedOkpo;

    // Reads the insurers again and rebuilds the list and shown_ together, so that row numbers and
    // codes keep matching. The row holding current is selected, otherwise the first one. Rows
    // count from 1: if current is the code of the second of three insurers, choice becomes 2. With
    // no insurers choice stays 0 and nothing is selected.
    void showInsurers(const std::string& current = {})
    {
        const auto rows = insurers(hospitalId());
        shown_.clear();
        std::vector<std::vector<std::string>> cells;
        int choice = rows.empty() ? 0 : 1;
        for (const auto& [okpo, name] : rows) {
            shown_.push_back(okpo);
            // The code is put in twice because the list has two code columns before the name.
            cells.push_back({okpo, okpo, name});
            if (okpo == current)
                choice = int(cells.size());
        }
        const int list = window().controlNumber(InsuranceList);
        window().setRows(list, cells);
        if (choice > 0)
            window().select(list, choice);
    }

protected:
    void opened() override
    {
        // The code is kept before the user can edit it; UPAA1() compares it with the code in the
        // AA1 buffer after the form has run.
        openedOkpo = textOf(record(), "AA1:OKPO");
        showInsurers();
        contracts_.opened();
        licences_.opened();
    }

    bool takeEvent(const rt::Event& ev) override
    {
        // The two tabs are asked first, and an event that one of them takes goes no further. The
        // licences tab sees only what the contracts tab left.
        if (contracts_.take(ev) || licences_.take(ev))
            return true;
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        // Controls are compared by number, looked up by name at each event. Control 0 has already
        // been turned away above, so it cannot match a name.
        const auto is = [&](const char* name) { return ev.control == window().controlNumber(name); };
        if (is("?BUTTON11"))
            onRecord([this] { lookUpType(record(), "AA1:"); });
        else if (is("?BRG"))
            onRecord([this] { lookUpRegion(record(), "AA1:"); });
        else if (is("?BRA"))
            onRecord([this] { lookUpDistrict(record(), "AA1:"); });
        else if (is("?BORG"))
            onRecord([this] { lookUpHigher(); });
        else if (is("?BVO"))
            onRecord([this] {
                // The code and the name of the higher organisation are cleared together, since the
                // name is stored in the card beside the code and would otherwise stay behind.
                record().setText("AA1:OKPOV", "");
                record().setText("AA1:NAMEO", "");
            });
        else if (is("?BADD"))
            addInsurer();
        else if (is("?BDEL:2"))
            removeInsurer();
        else if (ev.control == fieldControl("AA1:NAME"))
            window().setTip(ev.control, window().value(ev.control));
        else
            return false;
        return true;
    }

private:
    std::string hospitalId() const { return textOf(record(), "AA1:ID"); }

    // Runs one step that reads or changes the record. The window's fields are taken into the
    // record first, so the step works on what the user has typed, and the window is refreshed
    // afterwards to show what the step changed. The insurer buttons do not pass through here
    // because they change AA1OR and no field of the card.
    template <class Step> void onRecord(Step step)
    {
        takeFields();
        step();
        refresh();
    }

    void lookUpHigher()
    {
        // The window "TRAA_RO11" is opened with MODE "0" here and "1" in addInsurer(), so MODE
        // must be set before each call. The AA_RO1 buffer carries the present organisation in and
        // the chosen one out; any answer but 1 leaves the card as it was.
        glo::process().MODE = "0";
        setBuffer("AA_RO1", "RO1:OKPO", textOf(record(), "AA1:OKPOV"));
        setBuffer("AA_RO1", "RO1:NAME", textOf(record(), "AA1:NAMEO"));
        if (select("TRAA_RO11") != 1)
            return;
        record().setText("AA1:OKPOV", bufferText("AA_RO1", "RO1:OKPO"));
        record().setText("AA1:NAMEO", bufferText("AA_RO1", "RO1:NAME"));
    }

    std::string selectedInsurer() const
    {
        // List rows count from 1 and shown_ from 0, so row 2 gives shown_[1]. No selection, or a
        // row beyond the list, gives an empty code.
        const int row = window().choice(window().controlNumber(InsuranceList));
        return row >= 1 && row <= int(shown_.size()) ? shown_[std::size_t(row - 1)] : std::string();
    }

    void addInsurer()
    {
        setBuffer("AA_RO1", "RO1:OKPO", selectedInsurer());
        glo::process().MODE = "1";
        if (select("TRAA_RO11") != 1)
            return;
        // The chosen code is copied out of the AA_RO1 buffer before the list is rebuilt, because
        // insurers() reads other organisations into the same buffer.
        const std::string okpo = bufferText("AA_RO1", "RO1:OKPO");
        writeInsurer(hospitalId(), okpo, true);
        // The list is read from the table again whatever the write answered, so it shows what is
        // really stored. If the link was not added, its code is not found and the first row is
        // selected.
        showInsurers(okpo);
    }

    void removeInsurer()
    {
        const std::string okpo = selectedInsurer();
        // An empty code means that no row is selected, and then there is nothing to remove.
        if (okpo.empty())
            return;
        writeInsurer(hospitalId(), okpo, false);
        showInsurers();
    }

    // The codes of the listed insurers in row order, rewritten by showInsurers() at each rebuild.
    std::vector<std::string> shown_;
    ContractsTab contracts_;
    LicencesTab licences_;
};

// The derived values: the higher organisation, the type text and the region's name.
void refreshCard(lib::RecordForm& form)
{
    rt::Record& r = form.record();
    // The record of the higher organisation is brought into the AA_RO1 buffer by the code stored
    // in the card; the name shown on the card is the stored AA1:NAMEO and is not changed here.
    setBuffer("AA_RO1", "RO1:OKPO", textOf(r, "AA1:OKPOV"));
    readByKey("AA_RO1", "RO1:KOKPO");
    rt::Window& w = form.window();
    const int cd = w.controlNumber("?CD");
    // The region's name is looked up for an existing card only; while a new one is being entered,
    // this step is skipped.
    if (glo::thread().REQUEST != glo::request::Insert) {
        readRegionName(r, "AA1:");
        w.setValue(form.fieldControl("AA1:RNAME"), textOf(r, "AA1:RNAME"));
    }
    // The hospital type is stored as a number, and its text is put into the label "?CD", which is
    // not bound to a field.
    if (cd)
        w.setText(cd, typeText(r.integer(r.description().fieldIndex("AA1:TLPU"))));
}

// A completed card whose OKPO code changed: the region's organisation that held the old code takes
// the new one through its update routine, so that what names it by its code follows.
void carryOkpo(const std::string& from, const std::string& to)
{
    // A card that opened without a code has no organisation to look for, and an unchanged code
    // needs no work.
    if (from.empty() || from == to)
        return;
    // This call and the one at the end with 0 in place of 1 form a pair around the work on AA_RO1,
    // so no return may be added between them.
    data::TableDirectory("", "AA_RO1", 1, 0);
    rt::TableCopy& ro = tableOf("AA_RO1");
    ro.record().clear();
    ro.record().setText("RO1:OKPO", from);
    // If no organisation holds the old code, nothing is written and only the closing call remains.
    if (ro.get(ro.description().keyIndex("RO1:KOKPO")) == 0) {
        // The snapshot must be taken while the buffer still holds the old code; the update routine
        // needs the state before the change to find the records that refer to it.
        data::RISnap("AA_RO1");
        ro.record().setText("RO1:OKPO", to);
        data::RIUpdateFiles(handleOf("AA_RO1"), 1);
        data::RIUpdate(handleOf("AA_RO1"), 0);
        data::RIUpdateFiles(handleOf("AA_RO1"), 0);
    }
    data::TableDirectory("", "AA_RO1", 0, 0);
}

lib::FormDescription hospitalCard()
{
    lib::FormDescription d;
    d.table = "AA1";
    d.title = "Карточка ЛПУ";
    d.fields = cardFields();
    d.groups = {{"?TabCard", "Карточка", "?Tabs"},
                {"?TabMore", "Дополнительно", "?Tabs"},
                {"?TabContracts", "Договоры", "?Tabs"},
                {"?TabLicences", "Лицензии", "?Tabs"}};
    // Tables the card reads or writes besides AA1. Those of the two tabs are appended below, so a
    // tab that needs another table declares it in its own module.
    d.lookupTables = {"AA_RO1",  "AA1OKV",   "AA1OR",     "B2",      "S11KFC",
                      "S11KOPF", "S11OKOGU", "S23OKATOR", "S2OKATO", "S9GO"};
    for (const auto& tables : {contractsTabTables(), licencesTabTables()})
        d.lookupTables.insert(d.lookupTables.end(), tables.begin(), tables.end());
    d.viewRule = lib::ViewRule::Reg;
    // Controls that change data are hidden when the card is only viewed; the two tabs add the
    // names of their own such controls below.
    d.viewHides = {"?BVO", "?BORG", "?BADD", "?BDEL:2"};
    for (const auto& names : {contractsTabWrites(), licencesTabWrites()})
        d.viewHides.insert(d.viewHides.end(), names.begin(), names.end());
    d.viewDisables = {"?Q:BR:2"};
    d.insertDefaults = {{"AA1:OKATO2", "", lib::InsertValue::Text}};
    d.numbering = {{"AA1:KID", "AA1:ID"}};
    // A new hospital gets its identifier and a provisional OKPO code here. The identifier is what
    // the links in AA1OR and the codes in AA1OKV refer to.
    d.numbered = [](rt::Record& r) {
        r.setText("AA1:ID", lib::NewID(""));
        r.setText("AA1:OKPO", provisionalOkpo());
    };
    // Each rule names the button, the window to open, its table, the values put into that table's
    // buffer beforehand and the values taken back. For "?BUTTON17" the card's AA1:KFC goes into
    // S11K:KOD, and the chosen S11K:KOD comes back into AA1:KFC.
    d.lookupRules = {
        {"?BUTTON17", "BRS11KFC", "S11KFC", {{"S11K:KOD", "AA1:KFC"}}, {{"AA1:KFC", "S11K:KOD"}}},
        {"?BUTTON18", "BRS11KOPF", "S11KOPF", {{"S11P:KOD", "AA1:KOPF"}}, {{"AA1:KOPF", "S11P:KOD"}}},
        {"?BGU", "BRS11OKOGU", "S11OKOGU", {{"S11U:OKOGU", "AA1:OKOGU"}}, {{"AA1:OKOGU", "S11U:OKOGU"}}},
        {"?BUTTON4", "BRS9GO1", "S9GO", {{"S9:SITY", "AA1:SITY"}}, {{"AA1:SITY", "S9:SITY"}}}};
    d.dateButtons = {{"?BDR", "AA1:DATREG"}, {"?BUTTON5:2", "AA1:DATLIC"}, {"?BUTTON6:2", "AA1:DATENDLIC"}};
    // The list shows only the AA1OKV records whose AA1OK1:ID equals the card's AA1:ID, and they
    // are edited through "UPAA1OKV", which must be registered under that name.
    d.childLists = {{.list = "?Q:BR:2",
                     .table = "AA1OKV",
                     .key = "AA1OK1:KID",
                     .range = {{"AA1OK1:ID", "AA1:ID"}},
                     .columns = {{"AA1OK1:OKVED", "@s20"}},
                     .form = "UPAA1OKV"}};
    // These two buttons write to AA1OR at once, so the form has to know that their work is not
    // part of the card's own saving.
    d.directWrites = {"?BADD", "?BDEL:2"};
    d.refresh = refreshCard;
    d.update = [] { return data::RIUpdate(handleOf("AA1"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA1")); };
    d.snapshot = [] { data::RISnap("AA1"); };
    return d;
}

} // namespace

void UPAA1()
{
    HospitalCard card(hospitalCard());
    card.run();
    // The code is carried over only after a card completed with response 1, and not after a
    // deletion. If the card opened with code 111 and the AA1 buffer now holds 222, the
    // organisation stored under 111 is given 222.
    if (glo::thread().RESPONSE == 1 && glo::thread().REQUEST != glo::request::Delete)
        carryOkpo(card.openedOkpo, textOf(tableOf("AA1").record(), "AA1:OKPO"));
}

void UPAA1OKV()
{
    lib::FormDescription d;
    d.table = "AA1OKV";
    d.title = "Код ОКВЭД:";
    d.viewRule = lib::ViewRule::None;
    d.lookupTables = {"AA1", "S11OKVED"};
    d.fields = {{"Код ОКВЭД:", "AA1OK1:OKVED", "@s20"},
                {.prompt = "...", .kind = FieldKind::Button, .name = "?LookupOkved", .beside = true}};
    // A new code takes its hospital from the AA1 buffer, so the caller must leave the right
    // hospital there; the same identifier makes the code appear in the card's list.
    d.insertDefaults = {{"AA1OK1:ID", "AA1:ID"}};
    d.lookupRules = {{"?LookupOkved",
                      "BRS11OKVED",
                      "S11OKVED",
                      {{"S11V:OKVED", "AA1OK1:OKVED"}},
                      {{"AA1OK1:OKVED", "S11V:OKVED"}}}};
    d.update = [] { return data::RIUpdate(handleOf("AA1OKV"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA1OKV")); };
    d.snapshot = [] { data::RISnap("AA1OKV"); };
    // The description is moved into a plain RecordForm, since this form needs no event handling of
    // its own.
    lib::RecordForm(std::move(d)).run();
}

} // namespace hospital
