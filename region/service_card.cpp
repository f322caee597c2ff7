// The card of a service organisation, a supplier or a hospital registered as an organisation
// (UPAA_RO1REM): the organisation card's fields on the tab "Организация" with the kind option and
// the fills from an enterprise or a hospital, the kinds of works and the licences on the tab
// "Лицензии", and the tab "Договоры". It checks neither the installation level nor a right.
#include "region/card_steps.h"
#include "region/organisation_card.h"
#include "region/region_procedures.h"
#include "region/service_contracts.h"

#include "data/directory/thread_tables.h"
#include "data/tables/AAA1.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/AA_RO1LIZ.h"
#include "data/tables/AA_RO1LIZVID.h"
#include "data/tables/AA_RO1VD.h"
#include "data/tables/P1PRED.h"
#include "data/tables/S2OKATO.h"
#include "data/tables/S4VIDD.h"
#include "data/tables/S4VIDDOC.h"
#include "library/browse/view_browse.h"
#include "library/dictionary/mark_list.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace region {

using lib::FieldKind;

namespace {

// The red byte is the lowest one, the blue-green-red order of Windows colour values.
constexpr int Red = 0x0000FF;

// Gives the thread's one copy of the table, not a fresh one: what a method leaves in its buffer is
// what a called window or the next method finds there.
rt::TableCopy& tableOf(int number)
{
    return data::threadTable(number);
}

// The fields an enterprise of the device catalogue hands to the organisation, by the same name.
const std::vector<std::string> EnterpriseFields = {
    "OKPO",   "NAME",  "LNAME",  "KFC",       "KOPF", "OKOGU", "OKCM", "SITY", "INDEX", "ADDR",
    "FIOR",   "TLR",   "FIOK",   "TL",        "TT",   "FX",    "EML",  "HTML", "DOP",   "REGNOM",
    "NUMLIC", "SERIA", "DATLIC", "DATENDLIC", "KG",   "BANK",  "INN",  "KPP"};

// The fields a hospital hands to the organisation: {the hospital's, the organisation's}.
const std::vector<std::pair<std::string, std::string>> HospitalFields = {
    {"OKPO", "OKPO"},     {"NAME", "NAME"},     {"LNAME", "LNAME"}, {"OKATO1", "OKATO1"}, {"GAI", "GAI"},
    {"OKATO2", "OKATO2"}, {"OKATO3", "OKATO3"}, {"SITY", "SITY"},   {"INDEX", "INDEX"},   {"ADDR", "ADDR"},
    {"FIOR", "FIOR"},     {"TL", "TL"},         {"FX", "FX"},       {"ML", "EML"},        {"WW", "HTML"},
    {"KFC", "KFC"},       {"KOPF", "KOPF"},     {"OKOGU", "OKOGU"}, {"BANK", "BANK"},     {"INN", "INN"},
    {"KPP", "KPP"},       {"DATREG", "DATREG"}};

// Copies fields by label from one record to another, each cut or padded to its new width.
void copyFields(const rt::Record& from, const std::string& fromPrefix, rt::Record& to,
                const std::vector<std::pair<std::string, std::string>>& fields)
{
    // A label the source record lacks is skipped and the target keeps its value. The target prefix
    // is fixed, so the receiving record must be the organisation's: with the prefix "AAA1:" the
    // pair {"ML", "EML"} copies AAA1:ML into RO1:EML.
    for (const auto& [source, target] : fields) {
        std::string value;
        if (from.text(fromPrefix + source, value))
            to.setText("RO1:" + target, value);
    }
}

KindCaption serviceKindCaption(const std::string& mode)
{
    // Only the first character counts. An empty mode is turned into a blank, because front() may
    // not be called on an empty string, and so reaches the default caption.
    switch (mode.empty() ? ' ' : mode.front()) {
    case '0':
        return {"Организация управления"};
    case '1':
        return {"Страховая организация", false};
    case '2':
    case '3':
        return {"Сервисная, поставщик"};
    case '4':
        return {"ЛПУ поставщик", false};
    default:
        return {"Прочие организации"};
    }
}

lib::FormDescription serviceCardDescription(std::function<void()> refreshed)
{
    // Starts from the ordinary organisation card and alters that copy, so a field added there
    // appears here too. The list of look-up tables, by contrast, is replaced whole.
    lib::FormDescription d = organisationCardDescription();
    d.lookupTables = {"AA_RO1LIZ", "AA_RO1LIZD", "AA_RO1LIZVID", "AA_RO1OKV", "AA_RO1VD", "AA1",      "AA15",
                      "AA150",     "AA17",       "AA17VD",       "AA18",      "AAA1",     "AAA10",    "AAA11",
                      "AAA15",     "P1PRED",     "S1OKSM",       "S2OKATO",   "S4VIDD",   "S4VIDDOC", "S9GO"};
    d.groups = {{"?TAB1", "Организация", "?SHEET"},
                {"?SORG", "Прочие организации", "", "?TAB1"},
                {"?GROUP1", "", "", "?TAB1"}};
    // Fields are found by label and not by position, so reordering the base card does no harm; a
    // label that is no longer there is passed over silently.
    for (lib::FormField& f : d.fields) {
        if (f.field == "RO1:OKPO")
            f.name = "?SOKPO";
        else if (f.field == "RO1:DATLIC")
            f.prompt = "Дата утверждения положения о метрологической службе:";
        else if (f.field == "RO1:HTML")
            f.prompt = "Адрес в интернет:";
    }
    // Both buttons start hidden, and showKind() uncovers the one that fits the kind: the
    // enterprises for "2" and "3", the hospitals for "4".
    d.fields.insert(d.fields.begin(), {{.prompt = "Справочник предприятий",
                                        .kind = FieldKind::Button,
                                        .name = "?BPRED",
                                        .hidden = true,
                                        .group = "?TAB1"},
                                       {.prompt = "ЛПУ",
                                        .kind = FieldKind::Button,
                                        .name = "?BAA1",
                                        .hidden = true,
                                        .beside = true,
                                        .group = "?TAB1"}});
    // Every refresh, after a look-up too, shows the controls by kind again.
    d.refresh = [refreshed = std::move(refreshed)](lib::RecordForm&) { refreshed(); };
    return d;
}

// The dictionary of kinds of works with the organisation's marks: only the rows of level 0, and
// only the marked ones while "Только отмеченные" is ticked.
class WorksList final : public lib::ViewBrowse {
public:
    // The callbacks given to marks_ capture this object, so it has to stay at one address; the
    // card keeps it behind a unique_ptr.
    WorksList(rt::Window& w, lib::BrowseDescription d, std::function<std::string()> code,
              std::function<bool()> onlyMarked)
        : ViewBrowse(w, tableOf(S4VIDD::table.number), std::move(d)), code_(std::move(code)),
          onlyMarked_(std::move(onlyMarked)),
          marks_(*this, {.linkTable = "AA_RO1VD",
                         .linkKey = "AV:KOKPO",
                         .setLink = [this](rt::Record& link) { setLink(link); },
                         .erase = [this] { return unmark(); }})
    {
        marks_.showIcons(w, description().list, 1);
    }

    int CallBack(int code, int argument) override
    {
        if (code == lib::browseCode::Read) {
            marks_.read();
            return 2;
        }
        if (code == lib::browseCode::Filter) {
            // The level is tested first and the mark only while the box is ticked. An unmarked row
            // of level 0 passes with the box clear and fails with it ticked; a row of level 1
            // fails either way.
            const bool levelZero = table().record().integer(S4VIDD::LVL.index) == 0;
            return levelZero && (!onlyMarked_() || marks_.marked()) ? 1 : 0;
        }
        if (code == lib::browseCode::FillRow) {
            marks_.fillRow();
            return 2;
        }
        return ViewBrowse::CallBack(code, argument);
    }

    lib::MarkList& marks() { return marks_; }

private:
    void setLink(rt::Record& link)
    {
        // The link joins the organisation's code to the kind in the current dictionary row, so the
        // S4VIDD buffer must still stand on the row being marked.
        link.setText(AA_RO1VD::OKPO.index, code_());
        link.setInteger(AA_RO1VD::KOD.index, table().record().integer(S4VIDD::KOD.index));
    }

    // A kind of works no longer done leaves the organisation's licences as well, in one
    // transaction: the licences' rows of the kind, then the kind's own row.
    int unmark()
    {
        // Returns 0 when both deletions are committed and 1 on a failure. The kind is read from
        // the AA_RO1VD buffer, which must therefore hold the link being removed, and it is saved
        // before that buffer is cleared further down.
        rt::TableCopy& kinds = tableOf(AA_RO1VD::table.number);
        rt::TableCopy& licenceKinds = tableOf(AA_RO1LIZVID::table.number);
        const std::string code = code_();
        const auto kind = kinds.record().integer(AA_RO1VD::KOD.index);
        // Both tables are named because both lose rows; every failing exit below leaves without
        // reaching commit().
        rt::DataTransaction tx(kinds.session(), {&licenceKinds, &kinds}, 1);
        if (tx.error() != 0)
            return 1;
        std::vector<std::string> positions;
        // With only the code set in a cleared buffer, reading starts at the organisation's rows in
        // KOKPO order. The first row with another code ends the loop; both codes are clipped so
        // that trailing blanks do not make equal ones differ.
        licenceKinds.record().clear();
        licenceKinds.record().setText(AA_RO1LIZVID::OKPO.index, code);
        if (licenceKinds.setAtBuffer(AA_RO1LIZVID::KOKPO.index) == 0) {
            while (licenceKinds.next() == 0) {
                const rt::Record& r = licenceKinds.record();
                if (rt::clip(r.text(AA_RO1LIZVID::OKPO.index)) != rt::clip(code))
                    break;
                // The search goes on after a match, since several licences may cover the same
                // kind. With kind 12 and rows of kinds 5, 12, 40 and 12, both rows of 12 go and
                // the other two stay.
                if (r.integer(AA_RO1LIZVID::KOD.index) == kind && licenceKinds.erase() != 0)
                    return 1;
            }
        }
        // The buffer is filled anew with the code and the saved kind to fetch the link by its key.
        // A link that cannot be found counts as a failure, so the licences' rows are not committed
        // as deleted either.
        kinds.record().clear();
        kinds.record().setText(AA_RO1VD::OKPO.index, code);
        kinds.record().setInteger(AA_RO1VD::KOD.index, kind);
        if (kinds.get(AA_RO1VD::KOKPO.index) != 0 || kinds.erase() != 0)
            return 1;
        return tx.commit() == 0 ? 0 : 1;
    }

    std::function<std::string()> code_;
    std::function<bool()> onlyMarked_;
    lib::MarkList marks_;
};

// The kind stored in AA_RO1::VID steers the card: showKind() fits the controls to it, and
// takeKind() and the two fills end by calling it again. build() creates both lists, opened() loads
// them, and takeEvent() uses them without a check, so it must not run before build().
class ServiceCard final : public OrganisationCard {
public:
    ServiceCard();
    ~ServiceCard() override = default;

    // What the kind shows: the metrology group, the fill buttons, the kind option, the contracts.
    void showKind()
    {
        // For kind "2" with FROMCONTRACT equal to 1 the metrology group is shown and the contracts
        // tab hidden; for "3" it is the other way round whatever FROMCONTRACT holds. A kind other
        // than "2", "3" and "4" leaves visibility as it was.
        rt::Window& w = window();
        const std::string k = kind();
        auto show = [&w](int control, bool on) { on ? w.unhide(control) : w.hide(control); };
        if (k == "2" || k == "3") {
            show(groupControl("?GROUP1"), k == "2");
            show(w.controlNumber("?BPRED"), true);
            show(contractsTab_, k == "3" || glo::process().FROMCONTRACT != 1);
        } else if (k == "4") {
            show(groupControl("?GROUP1"), false);
            show(w.controlNumber("?BAA1"), true);
            show(kindOption_, false);
            show(contractsTab_, true);
        }
        // Comes last so that the option also agrees with the stored kind, including after
        // takeKind() has overruled the user's choice.
        recordShown();
    }

protected:
    KindCaption kindCaption() const override { return serviceKindCaption(mode()); }

    void build(rt::Window& w) override
    {
        // The option is placed on the first tab ahead of the base card's own controls, and its
        // number is known before the base build runs.
        w.into(groupControl("?TAB1"));
        kindOption_ =
            w.addOption("", {" Выполняет сервисные функции", " Не выполняет сервисных функций"}, "?RO1:VID");
        OrganisationCard::build(w);
        const int sheet = w.controlNumber("?SHEET");
        // The order of the tabs matters: licences are added second and contracts third, and
        // takeEvent() recognises the contracts tab by the choice 3.
        w.into(w.addTab(sheet, "Лицензии", "?TAB2"));
        buildLicencesTab(w);
        contractsTab_ = w.addTab(sheet, "Договоры", "?TAB3");
        w.into(contractsTab_);
        contracts_->build(w);
        w.into(0);
    }

    void opened() override
    {
        OrganisationCard::opened();
        // Only the first call loads the lists and sets the controls; a repeated one stops here, so
        // the lists keep their place.
        if (shown_)
            return;
        shown_ = true;
        works_->ResetToStart();
        licences_->ResetToStart();
        showKind();
    }

    void recordShown() override
    {
        // The option's number is 0 until build() has made it, and nothing is set before then. Kind
        // "2" selects the first choice, which performs service functions, "3" the second, and
        // another kind none.
        if (kindOption_)
            window().setChoice(kindOption_, kind() == "3" ? 2 : kind() == "2" ? 1 : 0);
    }

    // The card's own controls are tried first, then the contracts, then the two lists, and the
    // base card last. Switching tabs is not consumed here, so the event still travels on to the
    // others.
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number == rt::event::Accepted && ev.control == kindOption_) {
            takeKind();
            return true;
        }
        if (ev.number == rt::event::Accepted && ev.control == window().controlNumber("?BPRED")) {
            fillFromEnterprise();
            return true;
        }
        if (ev.number == rt::event::Accepted && ev.control == window().controlNumber("?BAA1")) {
            fillFromHospital();
            return true;
        }
        // The contracts are read once their tab is shown.
        if (ev.number == rt::event::NewSelection && ev.control == window().controlNumber("?SHEET") &&
            window().choice(ev.control) == 3)
            contracts_->tabShown();
        if (contracts_->take(ev))
            return true;
        const bool doubleClick = ev.number == rt::event::AlertKey && ev.control == worksControl_ &&
                                 ev.keyCode == rt::key::MouseLeft2;
        if ((ev.number == rt::event::Accepted && ev.control == markButton_) || doubleClick) {
            toggleWork();
            return true;
        }
        // The tick is part of the list's filter, so the rows have to be read again before the
        // change can be seen.
        if (ev.number == rt::event::Accepted && ev.control == onlyMarked_) {
            works_->RefreshAll();
            window().select(worksControl_);
            return true;
        }
        // What the two lists return is ignored: the base card sees the event even if a list has
        // acted on it.
        works_->TakeEvent(ev);
        licences_->TakeEvent(ev);
        const bool handled = OrganisationCard::takeEvent(ev);
        // An event the base card handled may have changed the record or its controls, so the view
        // by kind is applied again.
        if (handled)
            showKind();
        return handled;
    }

private:
    // Trailing blanks are cut so that the result compares equal to one-character kinds such as
    // "2".
    std::string kind() const { return std::string(rt::clip(record().text(AA_RO1::VID.index))); }

    void buildLicencesTab(rt::Window& w)
    {
        markButton_ = w.addButton("Отметить", "?BMK");
        lib::BrowseDescription k;
        worksControl_ = k.list = w.addList({"Вид работ", "Код", "П/П"}, "?Q:BR:2");
        k.columns = {{S4VIDD::NAME.index, "@s120"}, {S4VIDD::KOD.index, "@n9"}, {S4VIDD::PP.index, "@n4"}};
        k.orders = {lib::BrowseOrder(S4VIDD::KKOD.index)};
        k.noUpdate = 1;
        k.popupUpdates = false;
        k.loadAll = true;
        k.child = true;
        // A double click on a kind toggles its mark, as "Отметить" does.
        w.alert(rt::key::MouseLeft2, worksControl_);
        onlyMarked_ = w.addCheck("Только отмеченные", "?M");
        // The code and the tick are passed as functions and asked for at each use, so the list
        // follows later changes of either without being rebuilt.
        works_ = std::make_unique<WorksList>(
            w, k, [this] { return storedCode(); }, [this] { return window().value(onlyMarked_) == "1"; });

        lib::BrowseDescription l;
        l.list =
            w.addList({"Вид документа", "Номер документа (лицензии ...)", "Дата выдачи лицензии",
                       "Дата окончания лицензии", "Содержание", "Дата аннулирования лицензии", "ОКПО орг."},
                      "?Q:BR:3");
        l.insertButton = w.addButton("Добавить", "?BINS");
        l.changeButton = w.addButton("Изменить", "?BCHAN");
        l.deleteButton = w.addButton("Удалить", "?BDEL");
        // The first column has no field of its own: its text is looked up from the licence row in
        // the buffer at that moment.
        l.columns = {{.field = -1, .picture = "@s120", .text = [] { return documentKind(); }},
                     {AA_RO1LIZ::REGNOM.index, "@s50"},
                     {AA_RO1LIZ::DATLIC.index, "@d6.b"},
                     {AA_RO1LIZ::DATENDLIC.index, "@d6.b"},
                     {AA_RO1LIZ::MES.index, "@s255"},
                     {AA_RO1LIZ::DATAN.index, "@d6.b"},
                     {AA_RO1LIZ::OKPO.index, "@s11"}};
        lib::BrowseOrder order(AA_RO1LIZ::KOKPO.index);
        // The list is limited to the stored code and not the one being typed, so editing the code
        // on the first tab does not make the licences vanish.
        order.range = {{AA_RO1LIZ::OKPO.index, [this] { return storedCode(); }}};
        l.orders = {order};
        l.child = true;
        // A licence whose validity has ended, or that has no end, shows its end in red.
        l.colours = {{[] {
                          // Dates are compared as day numbers. An empty date is 0 and so comes
                          // before today, while a licence that ends today is not yet red.
                          const auto end =
                              tableOf(AA_RO1LIZ::table.number).record().integer(AA_RO1LIZ::DATENDLIC.index);
                          return end < rt::today();
                      },
                      Red, -1, Red, -1, 4}};
        l.form = [this] { callWithStoredCode("UPAA_RO1LIZ"); };
        licences_ = std::make_unique<lib::ViewBrowse>(w, tableOf(AA_RO1LIZ::table.number), l);
    }

    // The licence's document kind by its number.
    static std::string documentKind()
    {
        // The licence keeps the number as text and the classifier as an integer, hence the
        // conversion: "7" followed by blanks becomes 7, and a blank text becomes 0. A number the
        // classifier lacks gives an empty cell. Each call moves the S4VIDDOC buffer, so nothing
        // may rely on its earlier content.
        rt::TableCopy& kinds = tableOf(S4VIDDOC::table.number);
        kinds.record().clear();
        kinds.record().setInteger(
            S4VIDDOC::KOD.index,
            std::strtol(
                std::string(rt::clip(tableOf(AA_RO1LIZ::table.number).record().text(AA_RO1LIZ::VID.index)))
                    .c_str(),
                nullptr, 10));
        if (kinds.get(S4VIDDOC::KKOD.index) != 0)
            return {};
        return std::string(rt::clip(kinds.record().text(S4VIDDOC::NAME.index)));
    }

    void toggleWork()
    {
        // Taking a mark off runs unmark(), which also deletes the kind from the licences, so the
        // licence list is started again after the toggle and not before it.
        works_->marks().toggle();
        licences_->ResetToStart();
        window().select(worksControl_);
    }

    // The kind option: a service organisation that has contracts stays one.
    void takeKind()
    {
        // What has been typed goes into the record first, because showRecord() below fills the
        // screen from the record and would otherwise wipe it out.
        takeFields();
        const int choice = window().choice(kindOption_);
        // Only the second choice asks for "3". With contracts present it is turned back into "2",
        // and showKind() then returns the option to its first choice.
        std::string chosen = choice == 2 ? "3" : "2";
        if (chosen == "3" && contracts_->hasContracts())
            chosen = "2";
        record().setText(AA_RO1::VID.index, chosen);
        showRecord();
        showKind();
    }

    // Calls a form by name with the organisation's stored code in the buffer, the typed one put back.
    void callWithStoredCode(const char* procedure)
    {
        // The typed code is held as a separate string because the field it comes from is
        // overwritten at once. Between the two setText calls the record does not hold what the
        // user typed, so the called form sees the organisation under the code its rows are stored
        // with.
        rt::Record& r = record();
        const std::string typed(r.text(AA_RO1::OKPO.index));
        r.setText(AA_RO1::OKPO.index, storedCode());
        lib::callProcedure(procedure);
        r.setText(AA_RO1::OKPO.index, typed);
    }

    void fillFromEnterprise()
    {
        // Typed values are taken before the choice, so that a picked enterprise overwrites them
        // field by field and a cancelled choice only shows them again.
        takeFields();
        rt::TableCopy& enterprises = tableOf(P1PRED::table.number);
        enterprises.record().clear();
        // The name is put in the enterprises' buffer before the list is called. After an answer of
        // 1 the same buffer is read as the chosen enterprise, so nothing may touch it between the
        // call and the copying.
        enterprises.record().setText(P1PRED::NAME.index, record().text(AA_RO1::NAME.index));
        if (callWith("BRPREDSERT", lib::request::Select) == 1) {
            std::vector<std::pair<std::string, std::string>> fields;
            // The names are the same on both sides, so each is paired with itself to suit
            // copyFields().
            for (const std::string& f : EnterpriseFields)
                fields.emplace_back(f, f);
            copyFields(enterprises.record(), "P1P:", record(), fields);
            // The region by its number in the classifier; none when the classifier has none.
            rt::TableCopy& regions = tableOf(S2OKATO::table.number);
            regions.record().clear();
            // REGION is text and the classifier's key a number: "50" is looked up as 50, and a
            // blank text as 0.
            regions.record().setInteger(
                S2OKATO::GAI.index,
                std::strtol(std::string(rt::clip(enterprises.record().text(P1PRED::REGION.index))).c_str(),
                            nullptr, 10));
            // After a failed look-up the buffer could still hold the number searched for. Clearing
            // it makes the lines below write 0 and blank codes, so the organisation does not keep
            // its former region beside the new enterprise's data.
            if (regions.get(S2OKATO::KGAI.index) != 0)
                regions.record().clear();
            rt::Record& r = record();
            r.setInteger(AA_RO1::GAI.index, regions.record().integer(S2OKATO::GAI.index));
            r.setText(AA_RO1::OKATO1.index, regions.record().text(S2OKATO::OKATO1.index));
            r.setText(AA_RO1::OKATO2.index, regions.record().text(S2OKATO::OKATO2.index));
        }
        showRecord();
        showKind();
    }

    void fillFromHospital()
    {
        takeFields();
        rt::TableCopy& hospitals = tableOf(AAA1::table.number);
        hospitals.record().clear();
        // Both the code and the name go into the hospitals' buffer ahead of the call, and the
        // chosen hospital is read back from it. HospitalFields already carries the region's codes,
        // so no classifier look-up follows as it does for an enterprise.
        hospitals.record().setText(AAA1::OKPO.index, record().text(AA_RO1::OKPO.index));
        hospitals.record().setText(AAA1::NAME.index, record().text(AA_RO1::NAME.index));
        if (callWith("BRAAA1", lib::request::Select) == 1)
            copyFields(hospitals.record(), "AAA1:", record(), HospitalFields);
        showRecord();
        showKind();
    }

    // These are control numbers, 0 until build() assigns them.
    int kindOption_ = 0, markButton_ = 0, worksControl_ = 0, onlyMarked_ = 0, contractsTab_ = 0;
    bool shown_ = false;
    // Both lists stay null until buildLicencesTab() makes them, as they need the window's
    // controls; the contracts below exist from construction because build() already calls them.
    std::unique_ptr<WorksList> works_;
    std::unique_ptr<lib::ViewBrowse> licences_;
    std::unique_ptr<ServiceContracts> contracts_ = std::make_unique<ServiceContracts>(
        *this, [this] { return storedCode(); },
        [this](const char* procedure) { callWithStoredCode(procedure); });
};

// The lambda is handed to the base class before this class's members exist, so it may only be
// stored then; running it during construction would reach members not yet initialised.
ServiceCard::ServiceCard() : OrganisationCard(serviceCardDescription([this] { showKind(); })) {}

} // namespace

void UPAA_RO1REM()
{
    // The card is a temporary that lives until run() returns, and its lists and contracts go with
    // it.
    ServiceCard().run();
}

} // namespace region
