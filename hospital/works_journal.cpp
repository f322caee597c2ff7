// A device's works journal entry "UPAA151" over AA151, and the twin forms of the entry's units
// "UPAA153" (AA153) and spare parts "UPAA152" (AA152).
//
// A new entry is added as the form opens, with its identifier, the device and today's start, so
// that its units and parts can be attached at once; Cancel removes it with them. The entry's
// contract is chosen among the device's active contracts ("BRAA18", by name), which also gives
// the kind of works and the organisation; the box "По договору" can only clear that link.
#include "hospital/card_lookups.h"
#include "hospital/hospital_procedures.h"

#include "data/directory/open_tables.h"
#include "data/links/integrity.h"
#include "library/dialogs/date_dialogs.h"
#include "library/forms/described_window.h"
#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/globals/globals.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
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

// The description gives the box a control name but no record field, so showLink works out its
// state each time. takeEvent compares clicks with this same constant.
constexpr const char* ByContract = "?AA151:IDD";

std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

// Each handler that may change the record calls takeFields before it reads or sets a value and
// update afterwards, so the screen and the box follow the record on every such path, a lookup
// closed without a choice included.
class WorksEntryForm : public lib::RecordForm {
public:
    explicit WorksEntryForm(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    void recordShown() override { showLink(); }

    bool takeEvent(const rt::Event& ev) override
    {
        // Only an accepted control is dealt with; everything else goes back as false. ?BUTTON3 and
        // ?BVID are absent from the chain because worksEntry declares them as a date button and a
        // lookup rule.
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        const auto is = [&](const char* name) { return ev.control == window().controlNumber(name); };
        if (is("?BUTTON4"))
            chooseEnd();
        else if (is("?BRN"))
            chooseOrganisation();
        else if (is("?B17"))
            chooseContract();
        else if (is(ByContract))
            clearLink();
        else
            return false;
        return true;
    }

    // Without a contract the organisation is needed, and the kind of works always; the focus goes
    // to the missing lookup without a message.
    long ValidateControls() override
    {
        // A refusal of the base class wins and is handed on unchanged. The checks below follow the
        // same convention: 0 accepts, and another number is the control to go to.
        if (const long refused = RecordForm::ValidateControls(); refused != 0)
            return refused;
        // The name in the lookup buffer is tested, not the code in the record, so a code alone
        // does not satisfy the check. A linked contract lifts this demand even when its
        // organisation is blank.
        if (textOf(record(), "AA151:IDD").empty() && bufferText("AA_RO1", "RO1:NAME").empty())
            return window().controlNumber("?BRN");
        // There is no exception for a contract here: a BRAA18 row without a kind of work hands
        // over a cleared code and name, and the user must then pick a kind with ?BVID.
        if (bufferText("S4VIDD", "S4:NAME").empty())
            return window().controlNumber("?BVID");
        return 0;
    }

private:
    void showLink()
    {
        // Either sign is enough: an IDD in the record or a contract number in the AA17 buffer. A
        // leftover AA17 record would keep the box ticked, which is why clearLink clears that
        // buffer along with the field.
        const bool linked = !textOf(record(), "AA151:IDD").empty() || !bufferText("AA17", "AA17:ND").empty();
        window().setValue(window().controlNumber(ByContract), linked ? "1" : "0");
    }

    void update()
    {
        // showLink comes second because it judges by the AA17 buffer as the refresh leaves it.
        refresh();
        showLink();
    }

    // A day chosen before the start is dropped; a typed one is not tested.
    void chooseEnd()
    {
        takeFields();
        const int field = record().description().fieldIndex("AA151:DK");
        const std::string day = lib::UserDate(record().text(field), "");
        // An empty answer counts as 0, below a real start day, so the end stays as it was; only
        // with a blank start is the empty text stored. With a start of day 80000, 79999 is dropped
        // and 80000 is stored, so works may end on the day they began.
        const long long chosen = day.empty() ? 0 : std::stoll(day);
        if (chosen >= integerOf(record(), "AA151:DN"))
            record().setText(field, day);
        update();
    }

    // The AA_RO1 buffer carries the code both ways: the record's present code goes in before the
    // list opens, and the chosen one is read out only when select answers 1. AA151:IDD is left
    // alone, so a contract stays linked even if another organisation is picked.
    void chooseOrganisation()
    {
        takeFields();
        glo::process().MODE = "2";
        setBuffer("AA_RO1", "RO1:OKPO", textOf(record(), "AA151:OOKPO"));
        if (select("TRAA_RO11REM") == 1)
            record().setText("AA151:OOKPO", bufferText("AA_RO1", "RO1:OKPO"));
        update();
    }

    // The contract, the kind of work of the chosen row and the contract's organisation.
    void chooseContract()
    {
        takeFields();
        setBuffer("AA18", "AA18:IDD", textOf(record(), "AA151:IDD"));
        setBuffer("AA18", "AA18:IDMT", textOf(record(), "AA151:IDMT"));
        // BRAA18 moves these buffers while it fills its list, so they stand for a chosen row only
        // after an answer of 1. The three fields are then overwritten together, even by blanks,
        // which replaces a kind of works picked by hand before.
        if (select("BRAA18") == 1) {
            record().setText("AA151:IDD", bufferText("AA18", "AA18:IDD"));
            record().setText("AA151:VIDR", bufferText("AA17VD", "AA17V:KOD"));
            record().setText("AA151:OOKPO", bufferText("AA17", "AA17:OOKPO"));
        }
        update();
    }

    // The box only clears a link: the kind of works and the organisation stay.
    void clearLink()
    {
        // The click has already changed the box on the screen, so a read-only form must set it
        // back from the record.
        if (readOnly())
            return showLink();
        takeFields();
        // On an entry without a contract there is nothing to clear, and update unticks the box
        // that the click has just ticked.
        if (!textOf(record(), "AA151:IDD").empty() || !bufferText("AA17", "AA17:ND").empty()) {
            record().setText("AA151:IDD", "");
            tableOf("AA17").record().clear();
        }
        update();
    }
};

lib::FormDescription worksEntry()
{
    lib::FormDescription d;
    d.table = "AA151";
    d.title = "Журнал работ";
    d.fields = {
        {.prompt = "Дата начала работ:", .field = "AA151:DN", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON3", .beside = true},
        {.field = "AA17:ND", .picture = "@s50", .readOnly = true, .beside = true},
        {.prompt = "Дата окончания работ:", .field = "AA151:DK", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON4", .beside = true},
        {.prompt = "Вид работ:", .field = "S4:NAME", .picture = "@s120", .readOnly = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BVID", .beside = true},
        {.prompt = "Стоимость работ:", .field = "AA151:CENA", .picture = "@n-15.2"},
        {.prompt = "По договору", .kind = FieldKind::Check, .name = ByContract, .beside = true},
        {.prompt = "Сервисная организация:", .field = "RO1:NAME", .picture = "@s125", .readOnly = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BRN", .beside = true},
        {.prompt = "Исполнитель:", .field = "AA151:ISP", .picture = "@s125"},
        {.prompt = "Характер неисправности:", .field = "AA151:NEISP", .picture = "@s125"},
        {.prompt = "Содержание работ:", .field = "AA151:COMM", .picture = "@s250"},
        {.prompt = "Договор...", .kind = FieldKind::Button, .name = "?B17"},
    };
    d.lookupTables = {"AA_RO1", "AA15", "AA17", "S4VIDD", "AA18", "AA17VD"};
    d.viewRule = lib::ViewRule::None;
    // The device comes from the AA15 buffer, so the caller must have its record there before the
    // form runs.
    d.insertDefaults = {{"AA151:IDMT", "AA15:IDMT"}, {"AA151:DN", "", lib::InsertValue::Today}};
    d.numbering = {{"AA151:KID", "AA151:ID"}};
    // The identifier is set while the entry is being numbered; entryPart later copies it into each
    // unit and part as their link to the entry.
    d.numbered = [](rt::Record& r) { r.setText("AA151:ID", lib::NewID("")); };
    // AA151 stores only codes. These three reads by key bring in the names and the contract number
    // that the read-only fields show and that ValidateControls and showLink test.
    d.lookups = {{"S4VIDD", "S4:KKOD", {{"S4:KOD", "AA151:VIDR"}}},
                 {"AA_RO1", "RO1:KOKPO", {{"RO1:OKPO", "AA151:OOKPO"}}},
                 {"AA17", "AA17:KIDD", {{"AA17:IDD", "AA151:IDD"}}}};
    // Both pair lists name the target first: the record's code goes to S4VIDD for the lookup, and
    // the chosen code comes back into the record.
    d.lookupRules = {{"?BVID", "BRS4VIDD", "S4VIDD", {{"S4:KOD", "AA151:VIDR"}}, {{"AA151:VIDR", "S4:KOD"}}}};
    d.dateButtons = {{"?BUTTON3", "AA151:DN"}};
    d.update = [] { return data::RIUpdate(handleOf("AA151"), 1); };
    d.erase = [] { return data::RIDelete(handleOf("AA151")); };
    d.snapshot = [] { data::RISnap("AA151"); };
    return d;
}

// A unit or a spare part of the works entry in the AA151 buffer: its name and cost.
void entryPart(const char* table, const char* title, const char* prompt)
{
    // Both tables use the same labels behind their own prefix, so "AA153" gives AA153:NAME,
    // AA153:CENA and AA153:ID. A table passed here must have all three.
    const std::string p = std::string(table) + ":";
    lib::FormDescription d;
    d.table = table;
    d.title = title;
    d.fields = {{.prompt = prompt, .field = p + "NAME", .picture = "@s125"},
                {.prompt = "Стоимость:", .field = p + "CENA", .picture = "@n-15.2"}};
    d.lookupTables = {"AA151"};
    d.viewRule = lib::ViewRule::None;
    // The link is taken from the AA151 buffer, so the parent entry must be there when the form
    // opens for a new row.
    d.insertDefaults = {{p + "ID", "AA151:ID"}};
    d.update = [table] { return data::RIUpdate(handleOf(table), 1); };
    d.erase = [table] { return data::RIDelete(handleOf(table)); };
    d.snapshot = [table] { data::RISnap(table); };
    lib::RecordForm(std::move(d)).run();
}

// A row of the active contracts: a contract item of the device with one kind of work of its
// contract (an empty kind when the contract has none).
struct ContractRow {
    // Whole records are kept because contractRows reuses the table buffers for each row; BRAA18
    // puts them back when a row is chosen.
    rt::Record item, contract, organisation, kind, kindName;
    bool expired = false;
};

// Works in two passes: the device's AA18 items are gathered first, then each is joined to its
// contract, organisation and kinds. `own` is the entry's present contract, listed even when past
// its end; `all` lifts the date filter altogether.
std::vector<ContractRow> contractRows(const std::string& device, const std::string& own, bool all)
{
    std::vector<rt::Record> items;
    rt::TableCopy& t = tableOf("AA18");
    t.record().clear();
    t.record().setText("AA18:IDMT", device);
    // The key groups the items by device, so reading starts at the device's first item and stops
    // at the first row of another device.
    if (t.setAtBuffer(t.description().keyIndex("AA18:KIDMT")) == 0)
        while (t.next() == 0 && textOf(t.record(), "AA18:IDMT") == device)
            items.push_back(t.record());
    std::vector<ContractRow> rows;
    for (const rt::Record& item : items) {
        const std::string idd = textOf(item, "AA18:IDD");
        // Cleared so that nothing of the previous item's contract can remain in this row.
        tableOf("AA17").record().clear();
        setBuffer("AA17", "AA17:IDD", idd);
        readByKey("AA17", "AA17:KIDD");
        const rt::Record contract = tableOf("AA17").record();
        const std::int64_t end = integerOf(contract, "AA17:DK");
        // The end day itself still counts as active: with today 80000, an end of 80000 stays and
        // 79999 goes, unless `all` or `own` keeps it. A blank end reads as 0 and so falls among
        // the past ones.
        if (!all && end < rt::today() && idd != own)
            continue;
        setBuffer("AA_RO1", "RO1:OKPO", textOf(contract, "AA17:OOKPO"));
        readByKey("AA_RO1", "RO1:KOKPO");
        const rt::Record organisation = tableOf("AA_RO1").record();
        std::vector<rt::Record> kinds;
        rt::TableCopy& k = tableOf("AA17VD");
        k.record().clear();
        k.record().setText("AA17V:IDD", idd);
        // The lowest code makes the read start at the contract's first kind, whatever its value.
        k.record().setLowest(k.record().description().fieldIndex("AA17V:KOD"));
        if (k.setAtBuffer(k.description().keyIndex("AA17V:KIDDKOD")) == 0)
            while (k.next() == 0 && textOf(k.record(), "AA17V:IDD") == idd)
                kinds.push_back(k.record());
        // An empty kind stands in, so the loop below still makes one row for this contract; three
        // kinds make three rows.
        if (kinds.empty()) {
            k.record().clear();
            kinds.push_back(k.record());
        }
        for (const rt::Record& kind : kinds) {
            // `s4` refers to the table's own buffer: readByKey fills it and push_back copies it.
            // For code 0 the read is skipped and the name stays blank.
            rt::Record& s4 = tableOf("S4VIDD").record();
            s4.clear();
            s4.setInteger(s4.description().fieldIndex("S4:KOD"), integerOf(kind, "AA17V:KOD"));
            if (integerOf(kind, "AA17V:KOD") != 0)
                readByKey("S4VIDD", "S4:KKOD");
            rows.push_back({item, contract, organisation, kind, s4, end < rt::today()});
        }
    }
    return rows;
}

} // namespace

// "Действующие договора": the device's contract items in the AA151 buffer's entry, one row per kind
// of work of the contract; a chosen row is left in the buffers of AA18, AA17, AA_RO1, AA17VD and
// S4VIDD.
void BRAA18()
{
    const bool selecting = glo::thread().REQUEST == glo::request::Select;
    data::OpenTables open{"AA_RO1", "AA15", "AA17", "AA17VD", "AA18", "S4VIDD", "AA151"};
    const std::string device = bufferText("AA151", "AA151:IDMT");
    const std::string own = bufferText("AA151", "AA151:IDD");
    lib::WindowDescription d;
    d.title = "Действующие договора";
    d.fields = {{.kind = FieldKind::List,
                 .name = "?Q:BR",
                 .columns = {"", "Номер договора", "Организация", "Срок действия договора", "Вид работ",
                             "Унакальный индекс MT", "Уникальный индекс договора"}},
                {.prompt = "Показать все договора", .kind = FieldKind::Check, .name = "?AL"},
                {.prompt = "Выбрать", .kind = FieldKind::Button, .name = "?BSEL", .hidden = !selecting},
                {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE", .beside = true}};
    lib::DescribedWindow w(d);
    // Row n of the list is rows[n - 1], so the two must be rebuilt together, as `fill` does.
    std::vector<ContractRow> rows;
    rt::Window& win = w.window();
    const int list = w.control("?Q:BR");
    rt::setListIcon(win, list, 1, "~MARK.ICO");
    const auto fill = [&] {
        rows = contractRows(device, own, w.window().value(w.control("?AL")) == "1");
        std::vector<std::vector<std::string>> cells;
        for (const ContractRow& r : rows) {
            const std::int64_t end = integerOf(r.contract, "AA17:DK");
            cells.push_back({"", textOf(r.contract, "AA17:ND"), textOf(r.organisation, "RO1:NAME"),
                             end == 0 ? std::string() : rt::formatValue(std::to_string(end), "@d10.b"),
                             textOf(r.kindName, "S4:NAME"), textOf(r.item, "AA18:IDMT"),
                             textOf(r.item, "AA18:IDD")});
        }
        win.setRows(list, cells);
        constexpr int Yellow = rt::colourNumber(255, 255, 128);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The icon marks the entry's present contract, on each of its rows when it has several
            // kinds of work. Columns count from 1, so the yellow cell in column 4 is the end date.
            rt::setCellIcon(win, list, int(i) + 1, 1, textOf(rows[i].item, "AA18:IDD") == own ? 1 : 0);
            if (rows[i].expired)
                win.setCellStyle(list, int(i) + 1, 4,
                                 {.background = Yellow,
                                  .selectedText = rt::colourNumber(0, 0, 0),
                                  .selectedBackground = Yellow});
        }
        if (!rows.empty())
            win.setChoice(list, 1);
    };
    // Set before the window runs, so leaving without a chosen row reports 2.
    glo::thread().RESPONSE = 2;
    w.on("?AL", fill);
    w.on("?BSEL", [&] {
        // The choice counts from 1. The bounds turn away an empty list, and `selecting` turns away
        // a window opened only to look.
        const int row = win.choice(list);
        if (!selecting || row < 1 || row > int(rows.size()))
            return;
        const ContractRow& r = rows[std::size_t(row - 1)];
        // Filling the list has left these buffers on the last row read, so all five are set again
        // from the row the user chose.
        tableOf("AA18").record() = r.item;
        tableOf("AA17").record() = r.contract;
        tableOf("AA_RO1").record() = r.organisation;
        tableOf("AA17VD").record() = r.kind;
        tableOf("S4VIDD").record() = r.kindName;
        glo::thread().RESPONSE = 1;
        w.close();
    });
    w.on("?CLOSE", [&] { w.close(); });
    fill();
    w.run();
}

void UPAA151()
{
    WorksEntryForm(worksEntry()).run();
}

void UPAA153()
{
    entryPart("AA153", "Узел, агрегат", "Узел, агрегат:");
}

void UPAA152()
{
    entryPart("AA152", "Запчасть", "Запчасть:");
}

} // namespace hospital
