// A service contract of the organisation in the AA_RO1 buffer (UPAA17REM): its hospital, chosen only
// while the contract is new, its number, dates, cost and content, and the kinds of works it covers
// among the organisation's kinds of activity. A new contract is added as the form opens, numbered
// "x-" and its new identifier, and removed with its marked kinds when the user cancels; a kind's mark
// is written at once. It checks neither the installation level nor a right.
#include "region/card_steps.h"
#include "region/region_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA17.h"
#include "data/tables/AA17VD.h"
#include "data/tables/AA_RO1.h"
#include "data/tables/AA_RO1VD.h"
#include "data/tables/S4VIDD.h"
#include "library/contracts/contract_fields.h"
#include "library/dictionary/mark_list.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/recordops/record_access.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace region {

using lib::FieldKind;

namespace {

lib::FormDescription contractDescription()
{
    lib::FormDescription d;
    d.table = "AA17";
    d.title = "Договор";
    d.lookupTables = {"AA_RO1", "AA_RO1VD", "AA17VD", "AAA1", "S4VIDD"};
    d.viewRule = lib::ViewRule::None;
    d.fields = {
        {.prompt = "ЛПУ:", .kind = FieldKind::Label},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BLPU", .beside = true},
        {.field = "AAA1:OKPO", .picture = "@s11", .readOnly = true, .beside = true},
        {.field = "AAA1:NAME", .picture = "@s100", .readOnly = true, .beside = true},
    };
    for (lib::FormField& f : lib::contractTermsFields())
        d.fields.push_back(std::move(f));
    d.fields.push_back({.prompt = "Виды деятельности сервисной организации",
                        .kind = FieldKind::List,
                        .name = "?Q:BR",
                        .columns = {"Виды деятельности сервисной организации"}});
    d.fields.push_back({.prompt = "Отметить", .kind = FieldKind::Button, .name = "?BMARK1"});
    // A new contract: of the organisation in the buffer, numbered in advance by a new identifier.
    d.insertDefaults = {{"AA17:OOKPO", "RO1:OKPO"}};
    d.numbering = {{"AA17:KIDD", "AA17:IDD"}};
    d.numbered = [](rt::Record& r) {
        const std::string id = lib::NewID("");
        r.setText(AA17::IDD.index, id);
        r.setText(AA17::ND.index, ("x-" + id).substr(0, 50));
    };
    d.lookups = {{"AAA1", "AAA1:KID", {{"AAA1:ID", "AA17:ID"}}}};
    d.lookupRules = {{"?BLPU", "BRAAA1", "AAA1", {{"AAA1:ID", "AA17:ID"}}, {{"AA17:ID", "AAA1:ID"}}}};
    d.dateButtons = lib::contractDateButtons();
    d.directWrites = {"?BMARK1"};
    d.update = [] { return data::RIUpdate(AA17::table, 1); };
    d.erase = [] { return data::RIDelete(AA17::table); };
    d.snapshot = [] { data::RISnap("AA17"); };
    return d;
}

class ContractForm final : public lib::RecordForm {
public:
    ContractForm() : RecordForm(contractDescription()) {}

    // A contract needs its hospital, and a validity that does not end before it starts.
    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls())
            return refused;
        const rt::Record& r = record();
        if (lib::clipped(r, AA17::ID.index).empty())
            return window().controlNumber("?BLPU");
        if (periodReversed(long(r.integer(AA17::DN.index)), long(r.integer(AA17::DK.index)), false)) {
            tellPeriodReversed();
            return fieldControl("AA17:DK");
        }
        return 0;
    }

protected:
    void build(rt::Window& w) override
    {
        organisation_ = lib::clipped(data::threadTable(AA_RO1::table.number).record(), AA_RO1::OKPO.index);
        lib::BrowseDescription k;
        k.list = w.controlNumber("?Q:BR");
        k.columns = {{.field = -1, .picture = "@s120", .text = [] {
                          return lib::clipped(data::threadTable(S4VIDD::table.number).record(),
                                              S4VIDD::NAME.index);
                      }}};
        describeOrganisationKinds(k, [this] { return organisation_; });
        k.child = true;
        kinds_ = std::make_unique<lib::MarkedList>(
            w, data::threadTable(AA_RO1VD::table.number), k,
            lib::MarkListDescription{.linkTable = "AA17VD",
                                     .linkKey = "AA17V:KIDDKOD",
                                     .setLink = [this](rt::Record& link) { setLink(link); },
                                     .erase = {}});
    }

    // The contract's row of the organisation's kind selected in the list.
    void setLink(rt::Record& link) const
    {
        link.setText(AA17VD::IDD.index, record().text(AA17::IDD.index));
        link.setInteger(AA17VD::KOD.index,
                        data::threadTable(AA_RO1VD::table.number).record().integer(AA_RO1VD::KOD.index));
    }

    void opened() override
    {
        if (once_)
            return;
        once_ = true;
        // A contract's hospital is chosen only when the contract is created.
        if (ORQ == lib::request::Change)
            window().disable(window().controlNumber("?BLPU"));
        kinds_->ResetToStart();
    }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number == rt::event::Accepted && ev.control != 0 &&
            ev.control == window().controlNumber("?BMARK1")) {
            if (!readOnly())
                kinds_->marks().toggle();
            return true;
        }
        kinds_->TakeEvent(ev);
        return false;
    }

private:
    std::string organisation_;
    bool once_ = false;
    std::unique_ptr<lib::MarkedList> kinds_;
};

} // namespace

void UPAA17REM()
{
    ContractForm().run();
}

} // namespace region
