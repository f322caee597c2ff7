// The service contract form "UPAA17" over AA17 and the contract item form "UPAA18" over AA18.
//
// A new contract is added as the form opens, with its identifier, today's start and a provisional
// number. The organisation is chosen through the tree of service organisations; the contract's
// kinds of work are the organisation's own kinds of activity, marked in AA17VD at once, whatever
// the form's OK or Cancel does later. At the levels beginning with "REG" the contract is shown
// only: the form writes nothing there, whatever it was called for.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"
#include "hospital/mark_records.h"

#include "data/links/integrity.h"
#include "library/contracts/contract_fields.h"
#include "library/dialogs/message_function.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

constexpr const char* KindsList = "?KindsList";
constexpr const char* MarkIcon = "~MARK.ICO";

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

// The mark of the contract's kind of work in AA17VD.
MarkKey contractKind(const std::string& contract, std::int64_t kind)
{
    return [contract, kind](rt::Record& r) {
        r.setText("AA17V:IDD", contract);
        r.setInteger(r.description().fieldIndex("AA17V:KOD"), kind);
    };
}

// The organisation's kinds of activity in the order of their codes: {code, name}.
std::vector<std::pair<std::int64_t, std::string>> organisationKinds(const std::string& okpo)
{
    std::vector<std::pair<std::int64_t, std::string>> out;
    if (okpo.empty())
        return out;
    rt::TableCopy& kinds = tableOf("AA_RO1VD");
    rt::Record& r = kinds.record();
    r.clear();
    r.setText("AV:OKPO", okpo);
    r.setLowest(r.description().fieldIndex("AV:KOD"));
    if (kinds.setAtBuffer(kinds.description().keyIndex("AV:KOKPO")) != 0)
        return out;
    while (kinds.next() == 0 && textOf(r, "AV:OKPO") == okpo)
        out.emplace_back(integerOf(r, "AV:KOD"), std::string());
    rt::Record& s4 = tableOf("S4VIDD").record();
    for (auto& [code, name] : out) {
        s4.clear();
        s4.setInteger(s4.description().fieldIndex("S4:KOD"), code);
        name = readByKey("S4VIDD", "S4:KKOD") ? textOf(s4, "S4:NAME") : std::string();
    }
    return out;
}

std::vector<FormField> contractFields()
{
    std::vector<FormField> fields = {
        {.prompt = "Сервисная организация:", .field = "RO1:NAME", .picture = "@s125", .readOnly = true},
        {.field = "RO1:OKPO", .picture = "@s11", .readOnly = true, .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BORG", .beside = true},
    };
    for (FormField& f : lib::contractTermsFields())
        fields.push_back(std::move(f));
    fields.push_back({.prompt = "Виды работ по договору:",
                      .kind = FieldKind::List,
                      .name = KindsList,
                      .columns = {"Виды деятельности сервисной организации", "Код вида деятельности"}});
    fields.push_back({.prompt = "Отметить", .kind = FieldKind::Button, .name = "?BMK"});
    return fields;
}

class ContractForm : public lib::RecordForm {
public:
    explicit ContractForm(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    void opened() override
    {
        opening_ = record();
        rt::setListIcon(window(), list(), 1, MarkIcon);
        showKinds();
    }

    void recordShown() override { showKinds(); }

    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        if (ev.control == window().controlNumber("?BORG"))
            chooseOrganisation();
        else if (ev.control == window().controlNumber("?BMK"))
            markKind();
        else
            return false;
        return true;
    }

    // A validity ending before the start is refused (an empty one ends before any start).
    long ValidateControls() override
    {
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        if (integerOf(record(), "AA17:DK") >= integerOf(record(), "AA17:DN"))
            return 0;
        lib::Mes("Ош: Дата окончания меньше начала!");
        return fieldControl("AA17:DK");
    }

private:
    int list() const { return window().controlNumber(KindsList); }

    void showKinds()
    {
        shown_ = organisationKinds(textOf(record(), "AA17:OOKPO"));
        const std::string contract = textOf(record(), "AA17:IDD");
        std::vector<std::vector<std::string>> rows;
        for (const auto& [code, name] : shown_)
            rows.push_back({name, std::to_string(code)});
        const int chosen = window().choice(list());
        window().setRows(list(), rows);
        for (std::size_t i = 0; i < shown_.size(); ++i)
            rt::setCellIcon(
                window(), list(), int(i) + 1, 1,
                markExists("AA17VD", "AA17V:KIDDKOD", contractKind(contract, shown_[i].first)) ? 1 : 0);
        if (!rows.empty())
            window().select(list(), chosen >= 1 && chosen <= int(rows.size()) ? chosen : 1);
    }

    // The tree of service organisations shares the thread's AA17 and AA_RO1 buffers: the contract
    // is read again by its opening key and the form's values put back, whatever the tree answered.
    void chooseOrganisation()
    {
        glo::process().MODE = "2";
        takeFields();
        const rt::Record kept = record();
        glo::process().FROMCONTRACT = 1;
        setBuffer("AA_RO1", "RO1:OKPO", textOf(kept, "AA17:OOKPO"));
        const long response = select("TRAA_RO11REM");
        record() = opening_;
        table().get(table().description().keyIndex("AA17:KOKPOPP"));
        record() = kept;
        if (response == 1)
            record().setText("AA17:OOKPO", bufferText("AA_RO1", "RO1:OKPO"));
        glo::process().FROMCONTRACT = 0;
        refresh();
        showKinds();
    }

    void markKind()
    {
        const int row = window().choice(list());
        if (readOnly() || textOf(record(), "AA17:OOKPO").empty() || row < 1 || row > int(shown_.size()))
            return;
        toggleMark("AA17VD", "AA17V:KIDDKOD",
                   contractKind(textOf(record(), "AA17:IDD"), shown_[std::size_t(row - 1)].first));
        showKinds();
        window().select(list(), row);
    }

    rt::Record opening_{tableOf("AA17").description()};
    std::vector<std::pair<std::int64_t, std::string>> shown_;
};

lib::FormDescription contractForm()
{
    lib::FormDescription d;
    d.table = "AA17";
    d.title = "Договор";
    d.fields = contractFields();
    d.lookupTables = {"AA_RO1", "AA_RO1VD", "AA1", "AA17VD", "S4VIDD"};
    d.viewRule = lib::ViewRule::Reg;
    d.viewHides = {"?BORG", "?BDN", "?BDK", "?BMK"};
    d.insertDefaults = {{"AA17:ID", "AA1:ID"}, {"AA17:DN", "", lib::InsertValue::Today}};
    d.numbering = {{"AA17:KIDD", "AA17:IDD"}};
    d.numbered = [](rt::Record& r) {
        const std::string id = lib::NewID("");
        r.setText("AA17:IDD", id);
        r.setText("AA17:ND", ("?XX-" + id).substr(0, 50));
    };
    d.dateButtons = lib::contractDateButtons();
    d.lookups = {{"AA_RO1", "RO1:KOKPO", {{"RO1:OKPO", "AA17:OOKPO"}}}};
    d.directWrites = {"?BMK"};
    d.update = [] { return data::RIUpdate(handleOf("AA17"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA17")); };
    d.snapshot = [] { data::RISnap("AA17"); };
    return d;
}

} // namespace

void UPAA17()
{
    ContractForm(contractForm()).run();
}

void UPAA18()
{
    lib::FormDescription d;
    d.table = "AA18";
    d.title = "Медицинское изделие по договору";
    d.fields = {{.prompt = "Стоимость ТО:", .field = "AA18:CENA", .picture = "@n-15.2"},
                {.prompt = "Коэффициент:", .field = "AA18:KF", .picture = "@n-10.2"},
                {.prompt = "Обоснование:", .field = "AA18:OB", .picture = "@s125"},
                {.prompt = "Снято с обслуживания", .field = "AA18:OSN", .kind = FieldKind::Check}};
    d.lookupTables = {"AA17"};
    d.viewRule = lib::ViewRule::Reg;
    d.insertDefaults = {{"AA18:IDD", "AA17:IDD"},
                        {"AA18:CENA", "0", lib::InsertValue::Text},
                        {"AA18:OSN", "0", lib::InsertValue::Text}};
    d.update = [] { return data::RIUpdate(handleOf("AA18"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA18")); };
    d.snapshot = [] { data::RISnap("AA18"); };
    lib::RecordForm(std::move(d)).run();
}

} // namespace hospital
