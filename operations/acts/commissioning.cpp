// The commissioning acts "Акты ввода в эксплуатацию" (AKT): a device of the hospital put into
// operation, with its accessories (AKT1, "Комплект") and consumables (AKT2, "Расходный материал"),
// its precious metals and its metrology data, filled from the device card. A device already
// written off is refused.
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/equipment/release_year.h"
#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"

#include <string>

namespace operations::acts {

namespace {

// This name is the link between the button placed by fields() and the picker called in ownEvent();
// both use the constant, so the name is changed in one place.
const char* const DeviceButton = "?BDEVICE";

ActFields fields()
{
    ActFields f;
    const std::string p1 = "?Page1", p2 = "?Page2", p3 = "?Page3", p4 = "?Page4";
    f.entry("Инвентарный номер:", "AKT:INVN", "@s20", p1).date("Дата поступления:", "AKT:DP", p1);
    f.entry("Место установки:", "AKT:NAMEOT", "@s200", p1).nameOnly("МОЛ:", "AKT:MOL", p1);
    f.signatory("Комиссия в составе:", "AKT:D1", "AKT:F1", p1);
    // Continues the commission from D1/F1 above with D2/F2 to D6/F6, six members in all. The empty
    // prompt leaves them under the one heading of the first.
    for (int i = 2; i <= 6; ++i)
        f.signatory("", "AKT:D" + std::to_string(i), "AKT:F" + std::to_string(i), p1);
    f.entry("Цена (руб):", "AKT:CENA", "@n_13.2", p1).date("Дата подписи:", "AKT:DAKT1", p1);
    f.entry("Наименование:", "AKT:NAME", "@s255", p1).button(DeviceButton, p1, "Выбрать изделие");
    f.entry("Марка, модель:", "AKT:MOD", "@s50", p1)
        .entry("Заводской номер:", "AKT:SERNUM", "@s20", p1)
        .entry("Изготовитель страна, фирма, зовод:", "AKT:NAMEPR", "@s200", p1)
        .entry("Год выпуска:", "AKT:GOD", "@n4b", p1)
        .nameOnly("ФИО Утверждаю:", "AKT:U1", p1);

    f.label(
         "Проверив смонтированное (установленное) оборудование, комиссия признала его годным к эксплуатации.",
         p2)
        .label(
            "Начальник отделения (кабинета) и медицинский персонал обучены методам правильной эксплуатации "
            "изделия.",
            p2)
        .label("Инструктаж по технике безопасности проведен.", p2);
    f.date("Дата ввода в эксплуатацию:", "AKT:DV", p2);
    // F7 to F11 continue the numbering of the commission's names, but have no position field
    // beside them, since the prompt itself names the post.
    f.nameOnly("Зам. начальника отдела VERORU", "AKT:F7", p2)
        .nameOnly("Начальник отделения ZUVU", "AKT:F8", p2)
        .nameOnly("Ст. медсестра", "AKT:F9", p2)
        .nameOnly("Старший инженер по ТБ", "AKT:F10", p2)
        .nameOnly("Начальник отделения ZEDU", "AKT:F11", p2)
        .nameOnly("Медперсонал:", "AKT:M1", p2)
        .nameOnly("", "AKT:M2", p2);
    f.date("Дата акта:", "AKT:DAKT", p2).entry("Эксплуатационный паспорт №:", "AKT:NFORM", "@s50", p2);

    f.entry("Назначение объекта:", "AKT:S1", "@s70", p3);
    // With S1 above this makes four fields of 70 characters each under one prompt, so a long
    // purpose has to be split over the lines by the user.
    for (int i = 2; i <= 4; ++i)
        f.entry("", "AKT:S" + std::to_string(i), "@s70", p3);
    // Both lists share these five headings. They pair by position with the columns of
    // itemColumns(), so a column added, removed or moved there needs the same change here.
    const std::vector<std::string> items{"п/п", "Наименование", "Марка, модель", "Кол-во", "Уникалиный ид."};
    f.label("Комплект", p3).lines(p3, items, "?Kit");
    f.label("Расходный материал", p3).lines(p3, items, "?Consumables");

    f.entry("", "AKT:PS", "@s40", p4);
    // Of these seven masses fillFromDevice() copies the first four from the card. Indium, iridium
    // and rhodium are left for entry by hand.
    const char* metals[][2] = {{"Золото:", "AKT:AU"},   {"Серебро:", "AKT:AG"}, {"Платина:", "AKT:PT"},
                               {"Палладий:", "AKT:PD"}, {"Индий:", "AKT:IND"},  {"Иридий:", "AKT:IRI"},
                               {"Родий:", "AKT:ROD"}};
    for (const auto& [prompt, field] : metals)
        f.entry(prompt, field, "@N_13.8b", p4);
    f.entry("Вид измерения:", "AKT:VIZ", "@s125", p4)
        .entry("Диапазон измерений, класс точности:", "AKT:DCLASS", "@s40", p4)
        .entry("Периодичность поверки (мес.):", "AKT:PERIODP", "@s20", p4);
    return f;
}

// Reads a date of the device as its day number, ready for setInteger() without a detour through
// text. The AA15 buffer must already hold the chosen device.
long dayOf(const char* label)
{
    const rt::Record& r = lib::tableOf("AA15").record();
    return long(r.integer(r.description().fieldIndex(label)));
}

// The device in the AA15 buffer into the act; a device already written off is refused.
void fillFromDevice(lib::RecordForm& form)
{
    // This check has to come first: when it returns false, the function leaves before any of the
    // fields below is changed.
    if (!deviceIdentity(form, "AKT"))
        return;
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    rt::Record& r = form.record();
    const auto setNumber = [&r](const char* label, long value) {
        r.setInteger(r.description().fieldIndex(label), value);
    };
    setNumber("AKT:DP", dayOf("AA15:DLPU"));
    // AA15:OBNAME is read as a day number, like AA15:DLPU, and goes into the date of
    // commissioning.
    setNumber("AKT:DV", dayOf("AA15:OBNAME"));
    setNumber("AKT:GOD", lib::releaseYear(d("AA15:GODVYP")));
    setFormText(form, "AKT:CENA", d("AA15:BALS"));
    // The lookup searches by what stands in the AA11 buffer, so the device's IDO must be put there
    // before readByKey(). When no department is found the place is emptied, so that the name left
    // by an earlier pick does not stay with the new device.
    lib::setBuffer("AA11", "AA11:IDO", d("AA15:IDO"));
    setFormText(form, "AKT:NAMEOT",
                lib::readByKey("AA11", "AA11:KIDO") ? lib::bufferText("AA11", "AA11:NAME") : "");
    // Cleared first, because the button can be pressed again: without this, the phrase from a
    // device with the mark PRDM would remain after picking one without it.
    setFormText(form, "AKT:PS", "");
    // The mark and the masses are alternatives: a device with PRDM filled gets the phrase only,
    // and no mass is copied from its card.
    if (!d("AA15:PRDM").empty()) {
        setFormText(form, "AKT:PS", "Предположительно содержится");
    } else {
        // A zero mass keeps what the act holds.
        for (const char* metal : {"AU", "AG", "PT", "PD"}) {
            // The test is made on the number, while the copy is made as text. For a card with
            // 0.012 of gold and 0 of silver, AKT:AU is replaced and AKT:AG is left alone.
            const rt::Record& device = lib::tableOf("AA15").record();
            if (device.real(device.description().fieldIndex(std::string("AA15:") + metal)) != 0)
                setFormText(form, std::string("AKT:") + metal, d((std::string("AA15:") + metal).c_str()));
        }
    }
    // Unlike the masses, these four are copied without a test, so a blank on the card replaces
    // what the act held.
    setFormText(form, "AKT:NFORM", d("AA15:NFORM"));
    setFormText(form, "AKT:VIZ", d("AA15:RMNAME"));
    setFormText(form, "AKT:DCLASS", d("AA15:CLAS"));
    setFormText(form, "AKT:PERIODP", d("AA15:PERIODP"));
}

// Given to actButtons() as the form's own handler. fillFromDevice() is passed on as the callback
// and counts on the chosen device being in the AA15 buffer when it runs.
bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    return pickerButton(form, ev, DeviceButton, "TRLPU1", "4", fillFromDevice);
}

// Prefixes the same five fields with the table's name, so "AKT1" gives AKT1:PP to AKT1:ID. The
// list shows less than the item form accepts: 60 characters of the name against 255, and 40 of the
// model against 100.
std::vector<lib::FormChildColumn> itemColumns(const std::string& table)
{
    return {{table + ":PP", "@n_6"},
            {table + ":NAME", "@s60"},
            {table + ":MOD", "@s40"},
            {table + ":KOL", "@n5"},
            {table + ":ID", "@s32"}};
}

// An item form: "Комплект" over AKT1, "Расходный материал" over AKT2, numbered within the act.
lib::DictionaryDescription itemForm(const std::string& table, const std::string& procedure,
                                    const std::string& title)
{
    lib::DictionaryDescription d;
    actPartForm(d, table, {"AKT"}, procedure, title);
    ActFields f;
    f.entry("п/п:", table + ":PP", "@n_6", "")
        .entry("Наименование:", table + ":NAME", "@s255", "")
        .entry("Марка, модель:", table + ":MOD", "@s100", "")
        .entry("Кол-во:", table + ":KOL", "@n5", "");
    f.into(d);
    // A new line takes the id of its act. The child lists select by this same pair of fields, so a
    // line without it would not appear under the act.
    d.form.insertDefaults = {{table + ":ID", "AKT:ID"}};
    d.form.numbering = {{table + ":KID", table + ":PP"}};
    return d;
}

// OK on an act whose date, name and inventory number another act has already: the key refuses the
// write, so the form stays on the name and says in words which act it meets, not which file.
long sameActRefused(lib::RecordForm& form)
{
    rt::TableCopy& acts = form.table();
    // A second copy of the table has a record of its own. Searching through form.table() instead
    // would replace the record the user is editing.
    rt::TableCopy others(acts.description(), acts.session());
    if (others.open(acts.path(), acts.nameInFile()) != 0)
        return 0; // the write itself reports what is wrong with the file
    // The entered values must be in the second record before get(), because the key is built from
    // them.
    others.record() = acts.record();
    if (others.get(acts.description().keyIndex("AKT:KDNI")) != 0)
        return 0;
    const int id = acts.description().fieldIndex("AKT:ID");
    // An act saved earlier finds itself by its own key, for instance when it is opened and closed
    // with OK unchanged. Equal ids mean that case, and it passes.
    if (rt::clip(others.record().text(id)) == rt::clip(acts.record().text(id)))
        return 0;
    const int date = acts.description().fieldIndex("AKT:DAKT");
    const std::string day(rt::trimBlanksAndTabs(shortDate(long(acts.record().integer(date)))));
    rt::message("Акт ввода в эксплуатацию от " + day +
                    " с тем же наименованием и инвентарным номером уже есть. "
                    "Измените наименование, инвентарный номер или дату акта.",
                "Акт ввода в эксплуатацию", rt::MessageIcon::Exclamation);
    // A control number holds the form open on that control, while the zeros returned above let the
    // OK go on.
    return form.fieldControl("AKT:NAME");
}

} // namespace

const lib::DictionaryDescription& commissioningActs()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actList(d, {.table = "AKT",
                    .tables = {"AA10", "AA11", "AA15", "AKT1", "AKT2", "AOD"},
                    .browse = "BRAKT",
                    .form = "UPAKT",
                    .title = "Акты ввода в эксплуатацию",
                    .formTitle = "Акт ввода в эксплуатацию",
                    .order = {"AKT:KDNI", ""},
                    .locator = false,
                    .copyOnInsert = false,
                    .printCaption = "Просмотр и печать акта списания",
                    .jobKey = "0,200,11"});
        // The list shows the signing date DAKT1, while its key KDNI runs over the act date DAKT.
        // The dates in the column therefore need not follow one another in order.
        d.columns = {{"Дата подписи", "AKT:DAKT1", "@D6.b"},    {"Наименование", "AKT:NAME", "@s60"},
                     {"Марка, модель", "AKT:MOD", "@s40"},      {"Инвентарный номер", "AKT:INVN", "@s20"},
                     {"Заводской номер", "AKT:SERNUM", "@s20"}, {"Унакальный индекс MT", "AKT:IDMT", "@s40"}};
        d.form.groups = {{"?Page1", "АКТ", ActSheet},
                         {"?Page2", "Ввод в эксплуатацию", ActSheet},
                         {"?Page3", "Комплекты и расходные материалы", ActSheet},
                         {"?Page4", "Драгметаллы и метрология", ActSheet}};
        const ActFields f = fields();
        f.into(d);
        d.form.childLists = {
            childList("?Kit", "AKT1", "AKT1:KID", "AKT1:ID", "AKT:ID", itemColumns("AKT1"), "UPAKT1"),
            childList("?Consumables", "AKT2", "AKT2:KID", "AKT2:ID", "AKT:ID", itemColumns("AKT2"),
                      "UPAKT2")};
        // The act is added at once, blank: its act date is stored only on OK, so that a blank act stays
        // out of the key over that date, the name and the inventory number, and a second act can be
        // begun the same day.
        actPriming(d, {.id = "AKT:ID", .today = {"AKT:DAKT1", "AKT:DAKT"}, .heldBack = {"AKT:DAKT"}});
        actButtons(d, f.signatories, ownEvent);
        d.hooks.validateForm = sameActRefused;
        // Calls commissioningActs() only when the form is opened. By then the static description
        // is complete; calling it while the initializer is still running would re-enter that
        // initialization. The local d cannot be used, as it ends with the initializer.
        d.hooks.form = [] { actFormProcedure(commissioningActs()); };
        return d;
    }();
    return d;
}

// The form name UPAKT1 is the one the child list "?Kit" gives for editing its lines, so both must
// change together. The same holds for UPAKT2 and "?Consumables" below.
const lib::DictionaryDescription& accessories()
{
    static const lib::DictionaryDescription d = itemForm("AKT1", "UPAKT1", "Комплект");
    return d;
}

const lib::DictionaryDescription& consumables()
{
    static const lib::DictionaryDescription d = itemForm("AKT2", "UPAKT2", "Расходный материал");
    return d;
}

} // namespace operations::acts
