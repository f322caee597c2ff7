// The certificate form's lists and buttons that write at once. Warranty service enterprises are
// added and removed at exactly "CENTER"; a kind of activity of the enterprise is marked for the
// certificate ("Отметить") and linked to one of the enterprise's licences for that kind. A
// read-only form writes none of them.
#include "catalogue/certificate_sheet.h"

#include "catalogue/catalogue_procedures.h"
#include "catalogue/catalogue_records.h"

#include "data/tables/APRED.h"
#include "data/tables/APROD.h"
#include "data/tables/P1LIZ.h"
#include "data/tables/P1PRED.h"
#include "data/tables/P5LIZVIDD.h"
#include "data/tables/P5VIDD.h"
#include "data/tables/PP1SERT.h"
#include "data/tables/PP4GAROBSL.h"
#include "data/tables/R1PROD.h"
#include "data/tables/R1VIDD.h"
#include "data/tables/S4VIDD.h"
#include "library/dialogs/message_function.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/mark_list.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <memory>
#include <string>

namespace catalogue {

namespace certificateSheet {

// A browse called by name in select mode; its response.
int select(const char* procedure)
{
    auto& g = glo::thread();
    g.REQUEST = lib::request::Select;
    // Cleared before the call so that an answer left by an earlier procedure cannot pass for this
    // one.
    g.RESPONSE = 0;
    const bool called = lib::callProcedure(procedure);
    // A procedure that could not be called gives 0, which callers treat like a browse left without
    // a choice, as they act on 1 alone. The value is saved here because both globals are reset
    // next, so that the following call does not inherit a select request.
    const int response = called ? int(g.RESPONSE) : 0;
    g.REQUEST = 0;
    g.RESPONSE = 0;
    return response;
}

long field(const rt::Record& r, data::FieldHandle f)
{
    return long(r.integer(f.index));
}

// Extends the described form with its three hand-built lists and the buttons that need code. The
// lists and handlers talk through the thread's table buffers: FetchSelected loads the selected
// row, after which number and text read its fields. Choosing an enterprise reloads the activities,
// and the selected activity in turn decides which licences are listed, so changes must travel in
// that order.
class CertificateForm final : public lib::DictionaryForm {
public:
    CertificateForm() : DictionaryForm(certificateFormDescription()) {}

protected:
    void build(rt::Window& w) override
    {
        // First, because the two calls after it look up list controls that the base class creates
        // from the description.
        DictionaryForm::build(w);
        buildWarranty(w);
        buildActivities(w);
    }

    bool takeEvent(const rt::Event& ev) override
    {
        rt::Window& w = window();
        // Buttons handled in this block return true at once, so neither the lists nor the base
        // class see those events.
        if (ev.number == rt::event::Accepted && ev.control != 0) {
            const auto is = [&](const char* name) { return ev.control == w.controlNumber(name); };
            if (is("?BPR")) {
                chooseEnterprise();
                return true;
            }
            if (is("?BMI")) {
                chooseProduct();
                return true;
            }
            // Emptying the name unlinks the issuer straight away; any other typed text leaves the
            // link alone. The validation at OK repeats the check on the control.
            if (is("?P2R:NAME")) {
                if (rt::clip(w.value(ev.control)).empty())
                    record().setInteger(PP1SERT::SYSPRVID.index, 0);
                return true;
            }
            if (is("?BUTTON23")) {
                addWarranty();
                return true;
            }
            if (is("?BUTTON24")) {
                removeWarranty();
                return true;
            }
            if (is("?BMARK1")) {
                markActivity();
                return true;
            }
            if (is("?BUTTON26")) {
                linkLicence();
                return true;
            }
        }
        // The lists get the event before the base class does. When the activities report a change,
        // the licences are reloaded to match the new row.
        warranty_->TakeEvent(ev);
        licences_->TakeEvent(ev);
        if (activities_->TakeEvent(ev) != 0)
            followActivity();
        if (ev.number == rt::event::OpenWindow) {
            warranty_->ResetToStart();
            restartActivities();
        }
        return DictionaryForm::takeEvent(ev);
    }

private:
    long certificate() const { return field(record(), PP1SERT::ID); }
    bool writes() const { return !readOnly(); }

    void buildWarranty(rt::Window& w)
    {
        lib::BrowseDescription d;
        d.list = w.controlNumber("?Q:BR:2");
        d.columns = {{-1, "@s255", -1, [] { return text(APRED::NAME); }},
                     {PP4GAROBSL::ID.index, "@n_9"},
                     {PP4GAROBSL::SYSPR.index, "@n_9"}};
        lib::BrowseOrder ofCertificate(PP4GAROBSL::KKOD.index);
        // The range is a function, not a value: it asks for the certificate's number when the list
        // is loaded, so the list follows the record although it was built earlier.
        ofCertificate.range = {{PP4GAROBSL::ID.index, [this] { return std::to_string(certificate()); }}};
        d.orders = {ofCertificate};
        // Reads the enterprise of each row into APRED for the name column. Any loading of this
        // list thus overwrites APRED, so a choice made there has to be copied out before the list
        // is reset.
        d.lookup = [] { readBy(APRED::KSYSPR, APRED::SYSPR, number(PP4GAROBSL::SYSPR)); };
        d.child = true;
        d.loadAll = true;
        d.noUpdate = 1;
        d.popupUpdates = false;
        warranty_ = std::make_unique<lib::ViewBrowse>(w, threadTableOf(PP4GAROBSL::table), d);
    }

    void buildActivities(rt::Window& w)
    {
        lib::BrowseDescription k;
        k.list = w.controlNumber("?Q:BR:3");
        k.columns = {{S4VIDD::NAME.index, "@s100", -1, {}, 1}, {P5VIDD::SYSPR.index, "@n_9"}};
        k.joins = {
            {&threadTableOf(S4VIDD::table), 0, {{S4VIDD::KOD.index, P5VIDD::KOD.index}}, S4VIDD::KKOD.index}};
        // The list holds the activities of the enterprise now in the record, which may not be
        // saved yet. A change of SYSPR shows only after restartActivities.
        lib::BrowseOrder ofEnterprise(P5VIDD::KID.index, P5VIDD::KOD.index);
        ofEnterprise.range = {
            {P5VIDD::SYSPR.index, [this] { return std::to_string(field(record(), PP1SERT::SYSPR)); }}};
        k.orders = {ofEnterprise};
        k.child = true;
        k.loadAll = true;
        k.noUpdate = 1;
        k.popupUpdates = false;
        // A row counts as marked when R1VIDD has a record with this certificate and the row's
        // kind. markActivity looks for the same pair through the same key, and the two must stay
        // in step.
        activities_ = std::make_unique<lib::MarkedList>(
            w, threadTableOf(P5VIDD::table), k,
            lib::MarkListDescription{
                .linkTable = "R1VIDD", .linkKey = "R1V:KID", .setLink = [this](rt::Record& link) {
                    link.setInteger(R1VIDD::ID.index, certificate());
                    link.setInteger(R1VIDD::KOD.index, number(P5VIDD::KOD));
                }});

        lib::BrowseDescription l;
        l.list = w.controlNumber("?Q:BR:4");
        l.columns = {{P5LIZVIDD::REGNOM.index, "@s50"},
                     {P1LIZ::DATLIC.index, "@d6.b", -1, {}, 1},
                     {P1LIZ::DATENDLIC.index, "@d6.b", -1, {}, 1},
                     {P1LIZ::MES.index, "@s255", -1, {}, 1}};
        l.joins = {{&threadTableOf(P1LIZ::table),
                    0,
                    {{P1LIZ::SYSPR.index, P5LIZVIDD::SYSPR.index},
                     {P1LIZ::DATLIC.index, P5LIZVIDD::DATLIC.index},
                     {P1LIZ::REGNOM.index, P5LIZVIDD::REGNOM.index}},
                    P1LIZ::KSYSPR.index}};
        // The key narrows the list by enterprise alone, and the filter below drops the other
        // kinds. For enterprise 12 and kind 3, the range brings all licence rows of 12 and the
        // filter keeps those with KOD 3.
        lib::BrowseOrder ofActivity(P5LIZVIDD::KKL.index, P5LIZVIDD::KOD.index);
        ofActivity.range = {{P5LIZVIDD::SYSPR.index, [this] { return std::to_string(activityEnterprise_); }}};
        l.orders = {ofActivity};
        l.filter = [this] { return number(P5LIZVIDD::KOD) == activityKind_; };
        l.child = true;
        l.loadAll = true;
        l.noUpdate = 1;
        l.popupUpdates = false;
        licences_ = std::make_unique<lib::MarkedList>(
            w, threadTableOf(P5LIZVIDD::table), l,
            lib::MarkListDescription{
                .linkTable = "R1VIDD", .linkKey = "R1V:KIDLD", .setLink = [](rt::Record& link) {
                    link.setText(R1VIDD::IDLD.index,
                                 threadTableOf(P5LIZVIDD::table).record().text(P5LIZVIDD::IDLD.index));
                }});
    }

    // The selected kind of activity: the licence list shows its licences from the start.
    void followActivity()
    {
        // Zeroed first, so that an empty list or a failed fetch does not leave the licences of the
        // activity selected before.
        activityEnterprise_ = 0;
        activityKind_ = 0;
        if (!activities_->rows().empty() && activities_->FetchSelected()) {
            activityEnterprise_ = number(P5VIDD::SYSPR);
            activityKind_ = number(P5VIDD::KOD);
        }
        licences_->ResetToStart();
    }

    void restartActivities()
    {
        activities_->ResetToStart();
        followActivity();
    }

    // The enterprise from the enterprises' second buffer, so that P1PRED keeps the certificate's;
    // a lookup that lost the certificate from its buffer has it read again.
    void chooseEnterprise()
    {
        // Typed values go into the record first, since showRecord at the end redraws the fields
        // from it.
        takeFields();
        const long id = certificate();
        rt::Record& choice = threadTableOf(APRED::table).record();
        choice.clear();
        choice.setText(APRED::NAME.index, text(P1PRED::NAME));
        choice.setInteger(APRED::SYSPR.index, field(record(), PP1SERT::SYSPR));
        const int response = select("BRAPRED");
        if (certificate() != id) {
            record().clear();
            record().setInteger(PP1SERT::ID.index, id);
            table().get(PP1SERT::KID.index);
        }
        // Stays after the repeated read, which would otherwise replace the new enterprise with the
        // stored one.
        if (response == 1)
            record().setInteger(PP1SERT::SYSPR.index, number(APRED::SYSPR));
        showRecord();
        restartActivities();
    }

    // The product from the products' second buffer; a product chosen brings its risk class.
    void chooseProduct()
    {
        takeFields();
        rt::Record& choice = threadTableOf(APROD::table).record();
        choice.clear();
        choice.setInteger(APROD::SYSMT.index, field(record(), PP1SERT::SYSMT));
        choice.setText(APROD::NAME.index, text(R1PROD::NAME));
        // Without a choice the product and its risk class remain as they were. The new SYSMT goes
        // in before the risk is worked out, because the class is found through it.
        if (select("BRAPROD1") == 1) {
            record().setInteger(PP1SERT::SYSMT.index, number(APROD::SYSMT));
            defaultCertificateRisk(record());
        }
        showRecord();
    }

    // A service enterprise chosen and added; one that serves already is refused by its key, silently.
    void addWarranty()
    {
        if (!glo::atCentre() || !writes())
            return;
        rt::TableCopy& services = threadTableOf(PP4GAROBSL::table);
        threadTableOf(APRED::table).record().setInteger(APRED::SYSPR.index, number(PP4GAROBSL::SYSPR));
        if (select("BRAPRED") != 1)
            return;
        // Copied at once: resetting the list reads each row's enterprise into the same APRED
        // buffer.
        const long enterprise = number(APRED::SYSPR);
        services.record().clear();
        services.record().setInteger(PP4GAROBSL::SYSPR.index, enterprise);
        services.record().setInteger(PP4GAROBSL::ID.index, certificate());
        // A choice without a number is not added, and the list is reset only after a successful
        // add.
        if (enterprise != 0 && services.add() == 0)
            warranty_->ResetToCurrent();
        refresh();
    }

    void removeWarranty()
    {
        if (!glo::atCentre() || !writes() || warranty_->rows().empty() || !warranty_->FetchSelected())
            return;
        rt::TableCopy& services = threadTableOf(PP4GAROBSL::table);
        // Reads the row again by its key before erasing; if it is gone by now, nothing is done.
        if (services.get(PP4GAROBSL::KSERV.index) != 0)
            return;
        rt::DataTransaction tx(services.session(), {&services}, 1);
        // The commit is reached only when the transaction opened and the erase succeeded.
        if (tx.error() == 0 && services.erase() == 0)
            tx.commit();
        warranty_->ResetToCurrent();
    }

    // The selected kind of activity marked for the certificate, or its mark removed.
    void markActivity()
    {
        if (!writes() || activities_->rows().empty() || !activities_->FetchSelected())
            return;
        rt::TableCopy& marks = threadTableOf(R1VIDD::table);
        const long kind = number(P5VIDD::KOD);
        marks.record().clear();
        marks.record().setInteger(R1VIDD::ID.index, certificate());
        marks.record().setInteger(R1VIDD::KOD.index, kind);
        // A nonzero result means there is no mark yet, so one is added; zero means the record was
        // found and is now in the buffer, ready to be erased. For certificate 7 and kind 3, the
        // first press adds the record (7, 3) and the second removes it, together with the licence
        // link stored in it.
        if (marks.get(R1VIDD::KID.index) != 0) {
            // The key fields are filled again so that the new record does not depend on what the
            // failed read left in the buffer.
            marks.record().clear();
            marks.record().setInteger(R1VIDD::ID.index, certificate());
            marks.record().setInteger(R1VIDD::KOD.index, kind);
            // A failed add is shown as the digit 1, the error, the certificate and the kind: error
            // 40 for certificate 7 and kind 3 gives "1 40 7 3".
            if (const int error = marks.add(); error != 0)
                lib::Mes("1 " + std::to_string(error) + " " + std::to_string(certificate()) + " " +
                         std::to_string(kind));
        } else {
            rt::DataTransaction tx(marks.session(), {&marks}, 1);
            if (tx.error() == 0 && marks.erase() == 0)
                tx.commit();
        }
        // Both lists are redrawn, as the mark and the licence link sit in the same R1VIDD record.
        activities_->RefreshAll();
        licences_->RefreshAll();
    }

    // The marked kind's licence link set to the selected licence, or cleared when it was that one.
    void linkLicence()
    {
        // Emptiness is tested before fetching, and both rows are fetched so that P5VIDD and
        // P5LIZVIDD hold the selected pair for the lines below.
        if (!writes() || activities_->rows().empty() || licences_->rows().empty() ||
            !activities_->FetchSelected() || !licences_->FetchSelected())
            return;
        const std::string licence = text(P5LIZVIDD::IDLD);
        rt::TableCopy& marks = threadTableOf(R1VIDD::table);
        marks.record().clear();
        marks.record().setInteger(R1VIDD::ID.index, certificate());
        marks.record().setInteger(R1VIDD::KOD.index, number(P5VIDD::KOD));
        // Only a marked kind can carry a licence; for an unmarked one the button does nothing.
        if (marks.get(R1VIDD::KID.index) != 0)
            return;
        // A mark holds one licence: with "A" linked, selecting "B" replaces it, while selecting
        // "A" again blanks the link.
        marks.record().setText(R1VIDD::IDLD.index, text(R1VIDD::IDLD) != licence ? licence : std::string());
        rt::DataTransaction tx(marks.session(), {&marks}, 2);
        if (tx.error() == 0 && marks.put() == 0)
            tx.commit();
        licences_->RefreshAll();
    }

    // Empty until build has run, so takeEvent, which uses all three lists unchecked, must not be
    // called earlier.
    std::unique_ptr<lib::ViewBrowse> warranty_;
    std::unique_ptr<lib::MarkedList> activities_, licences_;
    // Read by the licence list's range and filter each time it loads; followActivity is the one
    // place that sets them.
    long activityEnterprise_ = 0, activityKind_ = 0;
};

} // namespace certificateSheet

void runCertificateForm()
{
    // The form is a temporary that lives until run returns, so each call starts with fresh lists
    // and no selected activity.
    certificateSheet::CertificateForm().run();
}

} // namespace catalogue
