// A measuring instrument built into a device, "UPAA150" over AA150, numbered within the device in
// the AA15 buffer; its data can be taken from the device catalogue ("BRPRODSERT"), and the
// instruments the catalogue records for the device's product are listed by "SELR2CIZM". Read-only
// at exactly "REGION" and for a view; "REGION1" edits.
#include "hospital/card_lookups.h"
#include "hospital/device_codes.h"
#include "hospital/device_figures.h"
#include "hospital/hospital_procedures.h"

#include "data/application_tables.h"
#include "data/directory/open_tables.h"
#include "data/links/integrity.h"
#include "library/browse/row_locator.h"
#include "library/dialogs/date_dialogs.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/message_function.h"
#include "library/forms/described_window.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hospital {

namespace {

using lib::FieldKind;
using lib::FormField;
using namespace card;

// Edits one instrument record and lists the catalogue's instruments for the device's product, both
// working through the table buffers the procedures share. UPAA150 describes the form and runs
// InstrumentForm, which adds what the description can't express: copying a chosen product, kind or
// year into the record, and dropping stale links on OK. A chooser leaves its row in its table's
// buffer, and the form reads it from there once the call answers 1. The AA15 buffer has to hold
// the device beforehand, since its product number decides which catalogue rows count. SELR2CIZM
// reads those rows into memory first and puts the chosen pair back into the buffers at the end.
constexpr const char* NoKind = "!!! Нет значения !!!";
constexpr int Red = windowsColour(255, 0, 0);
constexpr int KindColour = windowsColour(0, 64, 128);

// The field is found by label on each call, so the label has to belong to the table the record
// comes from.
std::int64_t integerOf(const rt::Record& r, const char* label)
{
    return r.integer(r.description().fieldIndex(label));
}

void setInteger(rt::Record& r, const char* label, std::int64_t value)
{
    r.setInteger(r.description().fieldIndex(label), value);
}

// The controls in window order. The names given to the buttons tie them to their handling: ?BSERT,
// ?BVID, ?BCI and ?BUTTON15 are answered in takeEvent, while ?BOKSM, ?BSVIZ and ?BDK are declared
// as rules in UPAA150. A renamed button must be renamed there too. The kind's name is read-only
// because it has to change together with its number AA150:V, which has no control here.
std::vector<FormField> fields()
{
    const auto entry = [](const char* prompt, const char* field, const char* picture = "") {
        return FormField{.prompt = prompt, .field = field, .picture = picture};
    };
    const auto button = [](const char* caption, const char* name) {
        return FormField{.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = true};
    };
    // Numbers with decimals: entries, as the window's spin boxes hold whole numbers only.
    const auto spin = [](const char* prompt, const char* field, const char* picture) {
        return FormField{.prompt = prompt, .field = field, .picture = picture};
    };
    const auto unit = [](const char* text, const char* name) {
        return FormField{.prompt = text, .kind = FieldKind::Label, .name = name, .beside = true};
    };
    return {
        entry("Наименование СИ:", "AA150:NAMEMT"),
        button("Справ.", "?BSERT"),
        entry("Марка:", "AA150:MODEL"),
        entry("Страна\nпроисхождения:", "AA150:OKCM", "@s2"),
        button("...", "?BOKSM"),
        entry("Изготовитель:", "AA150:NAMEPR"),
        {.prompt = "Вид МИ:", .field = "AA150:NAME", .readOnly = true},
        button("...", "?BVID"),
        {.prompt = "Встроеные СИ", .kind = FieldKind::Button, .name = "?BCI"},
        entry("Исполнение:", "AA150:MOD"),
        entry("ТУ:", "AA150:TU"),
        entry("№ Госреестра СИ:", "AA150:SIREESTR"),
        entry("Заводской номер:", "AA150:SERNUM"),
        entry("Дата последней поверки:", "AA150:DK", "@d6.b"),
        button("...", "?BDK"),
        entry("Год выпуска:", "AA150:GODVYP", "@s4"),
        button("...", "?BUTTON15"),
        entry("Класс средства\nизмерения:", "AA150:CLAS"),
        spin("Гарантийный\nсрок эксплуатации:", "AA150:GARANT", "@n5.1"),
        unit("(лет)", "?YEARS1"),
        entry("Диапазон измерения:", "AA150:DIAP"),
        spin("Нормативный срок службы:", "AA150:AMOSROK", "@n5.1"),
        unit("(лет)", "?YEARS2"),
        entry("Вид измерения:", "AA150:VIDIZM"),
        button("...", "?BSVIZ"),
        spin("Периодичность обслуживания:", "AA150:PERIODOB", "@n6.2"),
        unit("мес.", "?MONTHS1"),
        spin("Периодичность\nповерки (МПИ):", "AA150:PERIODP", "@n6.2"),
        unit("мес.", "?MONTHS2"),
        {.prompt = "Состояние",
         .field = "AA150:RNR",
         .kind = FieldKind::Option,
         .choices = {"Исправно", "Неисправно"},
         .values = {"", "1"}},
        {.prompt = "Требует замены", .field = "AA150:TRZ", .kind = FieldKind::Check},
        entry("Примечание:", "AA150:DOP"),
    };
}

// Whether the catalogue records a built-in instrument for the product: the first R2CIZM row from
// the product on by running number belongs to it.
bool productHasInstruments(std::int64_t product)
{
    // The key is product, then running number, so the lowest running number places the read before
    // the product's first row. The next row may already belong to another product: with rows only
    // for 5 and 9, a search for 7 reads a row of 9 and the final comparison gives false. The
    // R2CIZM buffer is overwritten either way.
    rt::TableCopy& t = tableOf("R2CIZM");
    rt::Record& r = t.record();
    r.clear();
    setInteger(r, "VC:SYSNMT", product);
    r.setLowest(r.description().fieldIndex("VC:PP"));
    if (t.setAtBuffer(t.description().keyIndex("VC:KPP")) != 0 || t.next() != 0)
        return false;
    return integerOf(r, "VC:SYSNMT") == product;
}

// The form over the AA150 record. The handlers change the record rather than the controls, and run
// inside onRecord; saved_ holds the values against which OK later detects typing by hand.
class InstrumentForm final : public lib::RecordForm {
public:
    explicit InstrumentForm(lib::FormDescription d) : RecordForm(std::move(d)) {}

protected:
    void opened() override
    {
        // Taken before recordShown, which may replace the kind's name in the record.
        // ValidateControls compares maker, name and make with this copy.
        saved_ = record();
        // The button depends on the device's product, not on the instrument's own, so it is
        // settled once here and a product chosen later doesn't change it.
        if (!productHasInstruments(integerOf(tableOf("AA15").record(), "AA15:SYSMT")))
            window().disable(window().controlNumber("?BCI"));
        recordShown();
    }

    // The kind of device: "!!! Нет значения !!!" in red when it is gone from the dictionary, red
    // when its name changed there since it was chosen.
    void recordShown() override
    {
        // Without a window there are no controls to colour, so nothing is looked up either.
        if (!W)
            return;
        rt::Record& r = record();
        rt::Record& kind = tableOf("BB4").record();
        kind.clear();
        // The dictionary is read by the stored number, while the name in the record is a copy made
        // when the kind was chosen. If kind 12 was stored as "A" and the dictionary now calls it
        // "B", the control keeps "A" and turns red.
        setInteger(kind, "BB4:V", integerOf(r, "AA150:V"));
        int colour = KindColour;
        const int shown = fieldControl("AA150:NAME");
        if (!readByKey("BB4", "BB4:KVID")) {
            // The text goes into the record as well as the control, so both show the same value.
            r.setText(r.description().fieldIndex("AA150:NAME"), NoKind);
            window().setText(shown, NoKind);
            colour = Red;
        } else if (textOf(kind, "BB4:NAME") != textOf(r, "AA150:NAME")) {
            colour = Red;
        }
        window().setColours(shown, colour);
    }

    // Answers the buttons whose work needs code of its own. False leaves an event to the form's
    // other handling, which is how the buttons declared in UPAA150 stay unanswered here.
    bool takeEvent(const rt::Event& ev) override
    {
        if (ev.number != rt::event::Accepted || ev.control == 0)
            return false;
        const auto is = [&](const char* name) { return ev.control == window().controlNumber(name); };
        if (is("?BSERT"))
            onRecord([this] { chooseProduct(); });
        else if (is("?BVID"))
            onRecord([this] { chooseKind(); });
        else if (is("?BCI"))
            onRecord([this] { showProductInstruments(); });
        else if (is("?BUTTON15"))
            onRecord([this] { chooseYear(); });
        else if (ev.control == fieldControl("AA150:AMOSROK"))
            onRecord([] {});
        else
            return false;
        return true;
    }

    // Links typed over by hand are dropped: another maker loses the certificate, the maker, the
    // register number and the country; another name or make loses the certificate, the product and
    // the register number.
    long ValidateControls() override
    {
        rt::Record& r = record();
        // With no saved copy the record is compared with itself, so nothing counts as changed and
        // no link is dropped.
        const rt::Record& saved = saved_ ? *saved_ : r;
        // The links are dropped before the base class completes the record, so that it works with
        // the cleared values. Both tests can hold at once: a new maker together with a new name
        // clears the maker's number and the product's number alike.
        if (textOf(r, "AA150:NAMEPR") != textOf(saved, "AA150:NAMEPR")) {
            setInteger(r, "AA150:ID", 0);
            setInteger(r, "AA150:SYSPR", 0);
            r.setText(r.description().fieldIndex("AA150:SIREESTR"), "");
            r.setText(r.description().fieldIndex("AA150:OKCM"), "");
        }
        if (textOf(r, "AA150:NAMEMT") != textOf(saved, "AA150:NAMEMT") ||
            textOf(r, "AA150:MODEL") != textOf(saved, "AA150:MODEL")) {
            setInteger(r, "AA150:ID", 0);
            setInteger(r, "AA150:SYSMT", 0);
            r.setText(r.description().fieldIndex("AA150:SIREESTR"), "");
        }
        return RecordForm::ValidateControls();
    }

private:
    // The catalogue: a product other than the device's own gives the instrument its data.
    void chooseProduct()
    {
        rt::Record& r = record();
        rt::Record& pro = tableOf("R1PROD").record();
        // The buffer is given the instrument's present product and name before the catalogue is
        // called.
        setInteger(pro, "PRO:SYSMT", integerOf(r, "AA150:SYSMT"));
        pro.setText(pro.description().fieldIndex("PRO:NAME"), textOf(r, "AA150:NAMEMT"));
        if (select("BRPRODSERT") != 1)
            return;
        // Choosing the device's own product ends here with the record and saved_ untouched,
        // because an instrument isn't the device it is built into.
        if (integerOf(pro, "PRO:SYSMT") == integerOf(tableOf("AA15").record(), "AA15:SYSMT"))
            return;
        const rt::Record& cert = tableOf("PP1SERT").record();
        const rt::Record& maker = tableOf("P1PRED").record();
        // Values pass as text, so one helper serves numbers and strings. A cut of 0 copies the
        // whole value; 20 keeps the first 20 characters.
        const auto copy = [&](const char* to, const rt::Record& from, const char* field,
                              std::size_t cut = 0) {
            const std::string v = from.text(from.description().fieldIndex(field));
            r.setText(r.description().fieldIndex(to), cut ? rt::firstChars(v, cut) : v);
        };
        // These fields are replaced even when filled, so that the certificate, product and maker
        // numbers agree with the names beside them.
        copy("AA150:ID", cert, "PR1:ID");
        copy("AA150:SYSMT", pro, "PRO:SYSMT");
        copy("AA150:SYSPR", maker, "P1P:SYSPR");
        copy("AA150:NAMEMT", pro, "PRO:NAME");
        copy("AA150:MODEL", pro, "PRO:LNAME");
        copy("AA150:NAMEPR", maker, "P1P:NAME");
        copy("AA150:TU", pro, "PRO:TU");
        copy("AA150:OKCM", maker, "P1P:OKCM");
        copy("AA150:VIDIZM", pro, "PRO:VIDIZM");
        // Copies only into a blank or zero field: a warranty of 3 years already entered stays,
        // while 0 takes the catalogue's figure.
        const auto fill = [&](const char* to, const char* field, std::size_t cut = 0) {
            if (lib::blankOrZero(r, to))
                copy(to, pro, field, cut);
        };
        fill("AA150:AMOSROK", "PRO:AMOSROK");
        fill("AA150:GARANT", "PRO:GARSROK");
        fill("AA150:PERIODP", "PRO:PERIODP");
        fill("AA150:PERIODOB", "PRO:PERIODOB");
        fill("AA150:SIREESTR", "PRO:REGNC");
        fill("AA150:CLAS", "PRO:CLAS", 20);
        fill("AA150:DIAP", "PRO:DIAP", 20);
        // The product's kind is found in two steps, product to kind number in DV, then number to
        // name in BB4. If either row is missing, the instrument keeps the kind it had.
        rt::Record& link = tableOf("DV").record();
        link.clear();
        setInteger(link, "DV:SYSMT", integerOf(pro, "PRO:SYSMT"));
        if (readByKey("DV", "DV:KSYSMT")) {
            rt::Record& kind = tableOf("BB4").record();
            kind.clear();
            setInteger(kind, "BB4:V", integerOf(link, "DV:V"));
            if (readByKey("BB4", "BB4:KVID"))
                takeKind(kind);
        }
        // The chosen values become the new basis for comparison. Without this, ValidateControls
        // would take the new maker and name for typing by hand and clear the links just copied.
        saved_ = r;
    }

    // Number and name are set together, since recordShown reads the dictionary by the one and
    // compares the other. The kind must already be in the record passed in.
    void takeKind(const rt::Record& kind)
    {
        rt::Record& r = record();
        setInteger(r, "AA150:V", integerOf(kind, "BB4:V"));
        r.setText(r.description().fieldIndex("AA150:NAME"), textOf(kind, "BB4:NAME"));
    }

    void chooseKind()
    {
        rt::Record& kind = tableOf("BB4").record();
        kind.clear();
        setInteger(kind, "BB4:V", integerOf(record(), "AA150:V"));
        // When the present kind is gone, the buffer is rebuilt with just its number, so the
        // chooser starts from the same key whatever the failed read left.
        if (!readByKey("BB4", "BB4:KVID")) {
            kind.clear();
            setInteger(kind, "BB4:V", integerOf(record(), "AA150:V"));
        }
        if (select("TRBB4S") == 1)
            takeKind(kind);
    }

    void showProductInstruments()
    {
        // A device without a product number has no catalogue rows to look for, so the user gets a
        // message instead of a list.
        if (integerOf(tableOf("AA15").record(), "AA15:SYSMT") == 0) {
            lib::Mes("Нет МИ");
            return;
        }
        // The answer isn't used: choosing a row in this list leaves the instrument as it is.
        select("SELR2CIZM");
    }

    // The calendar on 1 January of the year of release (of this year when there is none); the year
    // of the day chosen is kept.
    void chooseYear()
    {
        rt::Record& r = record();
        const std::int32_t start = figures::releaseCalendarDay(textOf(r, "AA150:GODVYP"), rt::today());
        const std::string chosen = lib::UserDate(std::to_string(start));
        // ERR "1", or a result that reads as 0 such as an empty text, keeps the year already
        // there.
        if (lib::ERR() == "1" || std::atol(chosen.c_str()) == 0)
            return;
        // The calendar answers with a day number; only its year is stored, as text. A day in March
        // 2019 gives "2019".
        r.setText(r.description().fieldIndex("AA150:GODVYP"),
                  std::to_string(rt::civilDate(std::int32_t(std::atol(chosen.c_str()))).year));
    }

    std::optional<rt::Record> saved_;
};

} // namespace

// Describes the AA150 form and runs it. The AA15 buffer must hold the device when this is called,
// because a new instrument takes its device id from there and the numbering key starts from it.
void UPAA150()
{
    lib::FormDescription d;
    d.table = "AA150";
    d.title = "Средство измерения";
    d.fields = fields();
    d.lookupTables = {"AA_RO1",  "AA1",    "AA12",   "AA15",   "BB3",     "BB4",    "BB5",
                      "DV",      "FIN",    "FIN2",   "P1PRED", "PP1SERT", "R1PROD", "R2CIZM",
                      "S10SOST", "S1OKSM", "S4VIDD", "STAT",   "SVIZ"};
    d.viewRule = lib::ViewRule::Own;
    // The comparison is for equality, so levels other than REGION aren't made read-only by this
    // test.
    d.ownViewRule = {
        .atLevel = [] { return glo::level() == glo::Level::REGION; }, .onView = true, .retitle = false};
    d.insertDefaults = {{"AA150:IDMT", "AA15:IDMT"}};
    d.numbering = {{"AA150:KIDMTPP", "AA150:PP"}};
    // Each rule names a button, the list it calls and that list's table, then the same pair of
    // fields in both directions.
    d.lookupRules = {
        {"?BOKSM", "BRS1OKSM", "S1OKSM", {{"S1:A2", "AA150:OKCM"}}, {{"AA150:OKCM", "S1:A2"}}},
        {"?BSVIZ", "BRSVIZ", "SVIZ", {{"SVIZ:VIDIZ", "AA150:VIDIZM"}}, {{"AA150:VIDIZM", "SVIZ:VIDIZ"}}},
    };
    d.dateButtons = {{"?BDK", "AA150:DK"}};
    // The table number is looked up when a write runs, not when the form is described. The lambdas
    // below hold this one by copy.
    const auto table = [] { return static_cast<std::uint16_t>(data::tableNumber("AA150")); };
    d.update = [table] { return data::RIUpdate({table()}, 1); };
    d.erase = [table] { return data::RIDelete({table()}); };
    d.snapshot = [] { data::RISnap("AA150"); };
    InstrumentForm(d).run();
}

// "СИ": the built-in instruments the catalogue records for the product of the device in the AA15
// buffer, by running number, with their register entries; a chosen row is left in the R2CIZM and
// R1REGCI buffers.
void SELR2CIZM()
{
    // Kept from entry, because both the visibility of the choose button and its handler depend on
    // how the list was called.
    const bool selecting = glo::thread().REQUEST == glo::request::Select;
    data::OpenTables open{"AA15", "R1REGCI", "R2CIZM"};
    const std::int64_t product = integerOf(tableOf("AA15").record(), "AA15:SYSMT");
    lib::WindowDescription d;
    d.title = "СИ";
    // The last two columns share a caption but not a source: the first is the number in the
    // register entry found, the second the number the catalogue row holds. When the entry is
    // missing, only the second is filled.
    d.fields = {{.kind = FieldKind::List,
                 .name = "?Q:BR",
                 .columns = {"П/П", "Наименование СИ", "Марка,модель СИ", "Полное наименование предприятия",
                             "Код МИ с ВСИ", "N госреестра СИ", "N госреестра СИ"}},
                {.prompt = "Выбрать", .kind = FieldKind::Button, .name = "?BSEL", .hidden = !selecting},
                {.prompt = "Закрыть", .kind = FieldKind::Button, .name = "?CLOSE", .beside = true}};
    lib::DescribedWindow w(d);
    rt::Window& win = w.window();
    const int list = w.control("?Q:BR");

    // Copies of both buffers for one line of the list, needed because each further read overwrites
    // the buffers.
    struct Row {
        rt::Record instrument, entry;
    };
    std::vector<Row> rows;
    std::vector<std::vector<std::string>> cells;
    rt::TableCopy& t = tableOf("R2CIZM");
    rt::Record& r = t.record();
    r.clear();
    setInteger(r, "VC:SYSNMT", product);
    r.setLowest(r.description().fieldIndex("VC:PP"));
    // Rows of one product lie together in the key, so the first row of another product ends the
    // loop, as does the end of the table. A failed positioning leaves the list empty.
    if (t.setAtBuffer(t.description().keyIndex("VC:KPP")) == 0)
        while (t.next() == 0 && integerOf(r, "VC:SYSNMT") == product) {
            rt::Record& entry = tableOf("R1REGCI").record();
            entry.clear();
            setBuffer("R1REGCI", "RCI:REGNUM", textOf(r, "VC:REGNUM"));
            // A missing entry is cleared again, since the buffer still carries the number searched
            // for and would show it as if it had been found.
            if (!readByKey("R1REGCI", "RCI:KREGNUM"))
                entry.clear();
            // rows and cells grow together, so line n of the list is rows[n - 1].
            rows.push_back({r, entry});
            cells.push_back({std::to_string(integerOf(r, "VC:PP")), textOf(entry, "RCI:NAME"),
                             textOf(entry, "RCI:MARKA"), textOf(entry, "RCI:NAMEP"),
                             std::to_string(integerOf(r, "VC:SYSNMT")), textOf(entry, "RCI:REGNUM"),
                             textOf(r, "VC:REGNUM")});
        }
    win.setRows(list, cells);
    if (!cells.empty())
        win.setChoice(list, 1);
    lib::RowLocator locator(win, list, 1, true); // on the running number
    w.onEvent([&locator](const rt::Event& ev) { locator.take(ev); });
    // The answer when the window closes without a choice; only the choose button changes it to 1.
    glo::thread().RESPONSE = 2;
    w.on("?BSEL", [&] {
        const int row = win.choice(list);
        // Lines count from 1. With three rows, 1 to 3 are accepted and 3 is rows[2]; an empty list
        // or no chosen line does nothing.
        if (!selecting || row < 1 || row > int(rows.size()))
            return;
        // After loading, the buffers hold whatever was read last, so the chosen line's two records
        // are put back for the caller.
        tableOf("R2CIZM").record() = rows[std::size_t(row - 1)].instrument;
        tableOf("R1REGCI").record() = rows[std::size_t(row - 1)].entry;
        glo::thread().RESPONSE = 1;
        w.close();
    });
    w.on("?CLOSE", [&] { w.close(); });
    // The handlers hold the locator, rows and list by reference, so the window has to finish
    // before this function returns.
    w.run();
}

} // namespace hospital
