// The act OS-1b "Форма № ОС-1б (прием - передача групп ОС)": acceptance and transfer of a group of
// fixed assets (AOC1B) with a numbered table of objects (AOC11B, os1b_lines.cpp). Parties and
// commission as in the act OS-1; the appendix and the makers come from the device of the first line.
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <string>

namespace operations::acts {

namespace {

// fields() gives these names to the buttons and ownEvent() looks the buttons up by them, so both
// must use the same constants.
const char* const ReceiverButton = "?BRECEIVER";
const char* const ExternalButton = "?BEXTERNAL";
const char* const HospitalButton = "?BLPU";
// The sheet's choice number at which ownEvent() fills in the appendix. It has to change if the
// pages are reordered.
constexpr int CommissionPage = 3;
// Matches the @s250 picture of the makers' entry AOC1B:NAMEZ.
constexpr std::size_t MakersWidth = 250;

// Builds the form's fields in the order they are listed, each assigned to a page or group by its
// last name argument. The result also collects the signatories, which os1bActs() passes on to
// actButtons().
ActFields fields()
{
    ActFields f;
    const std::string p1 = "?Page1", receiver = "?Receiver", sender = "?Sender";
    f.entry("Номер документа:", "AOC1B:N", "@s20", p1).date("Дата составления:", "AOC1B:DN", p1);
    f.signatory("Руководитель сдатчика:", "AOC1B:DOLC", "AOC1B:FIOC", p1)
        .date("Дата подписи:", "AOC1B:DMC", p1);
    f.signatory("Руководитель получателя:", "AOC1B:DOLP", "AOC1B:FIOP", p1)
        .date("Дата подписи:", "AOC1B:DMG", p1);
    f.entry("ОКПО получателя:", "AOC1B:OKPOP", "@s11", receiver)
        .entry("Организация-получатель:", "AOC1B:NAMEP", "@s250", receiver)
        .button(ReceiverButton, receiver, "Выбрать получателя")
        .entry("Адрес, телефон, факс:", "AOC1B:ATFP", "@s250", receiver)
        .entry("Банковские реквизиты:", "AOC1B:BANKP", "@s250", receiver)
        .entry("Структурное подразделение:", "AOC1B:SNAMEP", "@s250", receiver);
    f.entry("ОКПО сдатчика:", "AOC1B:OKPOC", "@s11", sender)
        .entry("Организация-сдатчик:", "AOC1B:NAMEC", "@s250", sender);
    // The two sender buttons are described in full rather than through button(), because each
    // needs its own caption to tell them apart and both stand beside the entry before them.
    f.fields.push_back({.prompt = "Внешняя",
                        .kind = lib::FieldKind::Button,
                        .name = ExternalButton,
                        .tip = "Сдатчик из организаций региона",
                        .beside = true,
                        .group = sender});
    f.fields.push_back({.prompt = "ЛПУ",
                        .kind = lib::FieldKind::Button,
                        .name = HospitalButton,
                        .tip = "Сдатчик из ЛПУ",
                        .beside = true,
                        .group = sender});
    f.entry("Адрес, телефон, факс:", "AOC1B:ATFC", "@s250", sender)
        .entry("Банковские реквизиты:", "AOC1B:BANKC", "@s250", sender)
        .entry("Структурное подразделение:", "AOC1B:SNAMEC", "@s250", sender);
    // An entry with an empty prompt continues the one before it: the text runs on into a second
    // field of the record.
    f.entry("Основание для составления акта:", "AOC1B:OCH", "@s50", p1).entry("", "AOC1B:OCH1", "@s250", p1);
    f.entry("Цель передачи:", "AOC1B:CEL1", "@s50", p1)
        .entry("", "AOC1B:CEL2", "@s250", p1)
        .entry("", "AOC1B:CEL3", "@s250", p1);
    f.entry("Наименование изготовителя:", "AOC1B:NAMEZ", "@s250", p1).entry("", "AOC1B:NAMEZ1", "@s250", p1);

    // These nine headings pair by position with the nine columns of the child list in os1bActs().
    // A column added, removed or moved there needs the same change here.
    f.lines("?Page2", {"п/п", "Наименование", "Инвентарный номер", "Номер амортизационной группы", "Код",
                       "Год выпуска", "Дата ввода в эксплуатацию", "Кол-во", "Уникалиный ид."});

    const std::string commission = "?Commission";
    f.date("Результат испытания на:", "AOC1B:DZ", commission);
    f.entry("Заключение комиссии:", "AOC1B:ZAKL", "@s150", commission)
        .entry("", "AOC1B:ZAKL1", "@s250", commission);
    f.text("Приложение (Тех. док):", "AOC1B:PRILOG", commission);
    f.commission("AOC1B", commission);

    const std::string object = "?Object";
    f.signatory("Сдал:", "AOC1B:DOLS", "AOC1B:FIOS", object).date("Дата:", "AOC1B:DS", object);
    f.entry("Табельный номер:", "AOC1B:TBS", "@s60", object)
        .nameOnly("Главный бухгалтер:", "AOC1B:FIOGBS", object);
    f.signatory("Принял:", "AOC1B:DOP", "AOC1B:FIP", object).date("Дата:", "AOC1B:DP", object);
    f.date("По доверенности от:", "AOC1B:DDP", object);
    f.entry("№:", "AOC1B:ND", "@s10", object).entry("Выданной ФИО:", "AOC1B:FIOV", "@s60", object);
    f.label("Объекты основных средств принял на ответственное хранения", object);
    f.signatory("Должность:", "AOC1B:DOLH", "AOC1B:FIOН", object).date("Дата:", "AOC1B:DDH", object);
    f.entry("Табельный номер:", "AOC1B:TBH", "@s60", object);
    f.nameOnly("Главный бухгалтер:", "AOC1B:FIOGBP", "?Page4");
    return f;
}

// The device of the act's first line (AA15 by its inventory number); false when the act has no
// lines or the number names no device.
bool firstLineDevice(const std::string& act)
{
    std::string inventory;
    bool found = false;
    // The walk goes over all lines of the act, and the flag makes only the first one count. With
    // inventory numbers "101" and "102" the result is "101". If the first line's number is blank,
    // the second is not tried.
    eachRecord("AOC11B", "AOC11B:KID", act, [&] {
        if (!found)
            inventory = lib::bufferText("AOC11B", "AOC11B:INVN");
        found = true;
    });
    if (!found || inventory.empty())
        return false;
    // Besides the answer, a successful read leaves the device in the AA15 buffer, and that is
    // where the callers take its fields from.
    lib::setBuffer("AA15", "AA15:INVN", inventory);
    return lib::readByKey("AA15", "AA15:KINVN");
}

// The callers test the returned text for being empty to decide whether to print a term at all.
std::string shortDateOf(const char* label)
{
    const rt::Record& r = lib::tableOf("AA15").record();
    return shortDate(long(r.integer(r.description().fieldIndex(label))));
}

// While the appendix is blank: from the first line's device the appendix entry and its maker.
void appendixAndMakers(lib::RecordForm& form)
{
    // The appendix is tested first, so when it already has text the lines are not walked and the
    // AA15 buffer is left as it was. The makers depend on the same test: with a filled appendix
    // they are not touched either.
    if (!formText(form, "AOC1B:PRILOG").empty() || !firstLineDevice(formText(form, "AOC1B:ID")))
        return;
    const auto d = [](const char* label) { return lib::bufferText("AA15", label); };
    // The text opens with the item number. Registration "77" and certificate "5", both without
    // terms, give "1 . Регистр.удоств.77 сертификат 5" and a line break.
    std::string text = "1 ";
    if (!d("AA15:GOSREESTR").empty())
        text += ". Регистр.удоств." + d("AA15:GOSREESTR");
    if (!shortDateOf("AA15:DKR").empty())
        text += " срок действия до " + shortDateOf("AA15:DKR");
    if (!d("AA15:NUMSORT").empty()) {
        text += " сертификат " + d("AA15:NUMSORT");
        if (!shortDateOf("AA15:DATEND").empty())
            text += " срок действия до " + shortDateOf("AA15:DATEND");
    }
    setFormText(form, "AOC1B:PRILOG", text + "\r\n");

    // The maker's name is followed by AA15:OKCM after a comma without a space, so "M" and "RU"
    // give "M,RU". A blank AA15:OKCM adds no comma.
    std::string maker = d("AA15:NAMEPR");
    if (!d("AA15:OKCM").empty())
        maker += "," + d("AA15:OKCM");
    // The maker is appended to what is already entered, after "; ", so "A" becomes "A; M,RU". Once
    // AOC1B:NAMEZ1 holds text, the maker goes there even if AOC1B:NAMEZ still has room.
    const std::string first = formText(form, "AOC1B:NAMEZ");
    const std::string second = formText(form, "AOC1B:NAMEZ1");
    if (second.empty() && first.size() + d("AA15:NAMEPR").size() + 3 <= MakersWidth)
        setFormText(form, "AOC1B:NAMEZ", first + (first.empty() ? "" : "; ") + maker);
    else
        setFormText(form, "AOC1B:NAMEZ1", second + (second.empty() ? "" : "; ") + maker);
}

// The receiver from a chosen department; then the sender from the supplier of the first line's device.
void chooseReceiver(lib::RecordForm& form)
{
    // A cancelled pick leaves both parties as they were.
    if (!pick("TRLPU1", "3"))
        return;
    hospitalParty(form, "AOC1B", 'P');
    // The sender is replaced only if the first line leads to a device. An act without lines, or
    // with an unknown inventory number there, keeps the sender it has.
    if (firstLineDevice(formText(form, "AOC1B:ID")))
        supplierSender(form, "AOC1B", lib::bufferText("AA15", "AA15:OKPOV"));
}

// Returns true when the event has been dealt with here and false to let the form go on with it.
// Three buttons and one page of the sheet are of interest; everything else passes through.
bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::NewSelection && ev.control == w.controlNumber(ActSheet)) {
        if (w.choice(ev.control) == CommissionPage) {
            // appendixAndMakers() looks at the record, not at the screen. Without this step an
            // appendix just typed would still seem blank and be overwritten.
            form.takeFields();
            appendixAndMakers(form);
            form.showRecord();
        }
        // Returned even after the fields were filled in, since the change of page itself is still
        // the form's to handle.
        return false;
    }
    if (ev.number != rt::event::Accepted)
        return false;
    // Handled before takeFields() below: as in os1Sender(), the form is handed over whole to
    // chooseOrganisationSender().
    if (isButton(form, ev.control, ExternalButton)) {
        chooseOrganisationSender(form, "AOC1B");
        return true;
    }
    const bool receiver = isButton(form, ev.control, ReceiverButton);
    if (!receiver && !isButton(form, ev.control, HospitalButton))
        return false;
    // Both remaining buttons share the same frame: typed values into the record, the pick, then
    // the record back to the screen. The redisplay happens after a cancelled pick too.
    form.takeFields();
    if (receiver)
        chooseReceiver(form);
    else if (pick("TRLPU1", "3"))
        hospitalParty(form, "AOC1B", 'C');
    form.showRecord();
    return true;
}

} // namespace

// The description is built once, on the first call, and later calls return the same object. Its
// parts must therefore not depend on a particular act.
const lib::DictionaryDescription& os1bActs()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actList(d, {.table = "AOC1B",
                    .tables = {"AA_RO1", "AA1", "AA10", "AA11", "AA15", "AAA15", "AOC11B", "AOD"},
                    .browse = "BRAOC1B",
                    .form = "UPAOC1B",
                    .title = "Форма № ОС-1б (прием - передача групп ОС)",
                    .formTitle = "Форма № ОС-1б",
                    .order = {"AOC1B:KDN", "AOC1B:N"},
                    .findExpression = "AOC1b:N,AOC1b:NAMEP,AOC1b:NAMEC",
                    .printCaption = "Просмотр и печать Формы ОС-1б",
                    .jobKey = "0,200,4"});
        d.columns = {{"Дата документа", "AOC1B:DN", "@D6.b"},
                     {"Номер документа", "AOC1B:N", "@s20"},
                     {"Наименование сдатчика", "AOC1B:NAMEC", "@s60"},
                     {"Наименование получателя", "AOC1B:NAMEP", "@s60"},
                     {"Основание для составления акта", "AOC1B:OCH", "@s50"},
                     {"Уникалиный ид.", "AOC1B:ID", "@s32"}};
        d.form.groups = transferPages("ОС-1б страница-1", "Объекты основных средств");
        // Kept in a variable because it is used twice: for the fields here and for the
        // signatories' buttons below.
        const ActFields f = fields();
        f.into(d);
        // The lines belong to the act through AOC11B:ID, which equals AOC1B:ID, and are read by
        // the key AOC11B:KID. They are edited in the form UPAOC11B, which os1bLines() describes.
        d.form.childLists = {childList(LinesList, "AOC11B", "AOC11B:KID", "AOC11B:ID", "AOC1B:ID",
                                       {{"AOC11B:PP", "@n_6"},
                                        {"AOC11B:NAME", "@s60"},
                                        {"AOC11B:INVN", "@s20"},
                                        {"AOC11B:NAM", "@s10"},
                                        {"AOC11B:KOD", "@s10"},
                                        {"AOC11B:GOD", "@n4b"},
                                        {"AOC11B:DV", "@D6.b"},
                                        {"AOC11B:KOL", "@n5"},
                                        {"AOC11B:ID", "@s32"}},
                                       "UPAOC11B")};
        // A blank appendix is the state that lets appendixAndMakers() fill it in, which is why it
        // is named among the blanked fields.
        actPriming(
            d, {.id = "AOC1B:ID", .number = "AOC1B:N", .today = {"AOC1B:DN"}, .blanked = {"AOC1B:PRILOG"}});
        actButtons(d, f.signatories, ownEvent);
        // Covers the user who saves without ever opening the commission page: the appendix and
        // makers are filled in at this point if still blank. The hook returns 0 whether or not
        // anything was filled in.
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            appendixAndMakers(form);
            return 0;
        };
        // Asks for the description again when the form is opened, by which time it is complete.
        // Calling os1bActs() while the static above is still being built would re-enter its
        // initialisation.
        d.hooks.form = [] { actFormProcedure(os1bActs()); };
        return d;
    }();
    return d;
}

} // namespace operations::acts
