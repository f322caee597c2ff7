// The act OS-1 "Форма № ОС-1  (прием-передача ОС)": acceptance and transfer of one fixed asset
// (AOC1), with one line per component of the object (AOC11). A new act starts as a copy of the
// selected one and is added at once; the pickers fill it from the device card, the hospital's
// records and the region's organisations (os1_fill.cpp).
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/dialogs/date_dialogs.h"
#include "library/forms/record_form.h"
#include "runtime/threads/events.h"
#include "runtime/values/date_time.h"
#include "runtime/windows/window.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace operations::acts {

namespace {

using lib::FieldKind;

// Each of these names is used by fields() to place a button and by ownButton() to recognise it.
// ObjectButton also serves validateForm, which sends the user back to it.
const char* const YearButton = "?BK1";
const char* const ReceiverButton = "?BRECEIVER";
const char* const SenderButton = "?BSENDER";
const char* const ObjectButton = "?BOBJECT";

// Collects the controls of all pages of the act. The group names used here have to agree with
// those that transferPages() supplies in os1Acts(), and the order of the calls is the order of the
// controls.
ActFields fields()
{
    ActFields f;
    const std::string p1 = "?Page1", p2 = "?Page2", p4 = "?Page4";
    const std::string receiver = "?Receiver", sender = "?Sender";
    f.entry("Номер документа:", "AOC1:N", "@s20", p1).date("Дата составления:", "AOC1:DN", p1);
    f.signatory("Руководитель получателя:", "AOC1:DOLP", "AOC1:FIOP", p1)
        .date("Дата подписи:", "AOC1:DMG", p1);
    // The receiver's and the sender's blocks mirror each other field by field, the last letter
    // telling them apart: OKPOP and OKPOC, NAMEP and NAMEC, SNAMEP and SNAMEC. A change to one
    // side usually concerns the other.
    f.entry("ОКПО получателя:", "AOC1:OKPOP", "@s11", receiver)
        .entry("Организация-получатель:", "AOC1:NAMEP", "@s250", receiver)
        .button(ReceiverButton, receiver, "Выбрать получателя")
        .entry("Адрес, телефон, факс:", "AOC1:ATFP", "@s250", receiver)
        .entry("Банковские реквизиты:", "AOC1:BANKP", "@s500", receiver)
        .entry("Структурное подразделение:", "AOC1:SNAMEP", "@s250", receiver);
    f.entry("ОКПО сдатчика:", "AOC1:OKPOC", "@s11", sender)
        .entry("Организация-сдатчик:", "AOC1:NAMEC", "@s250", sender)
        .button(SenderButton, sender, "Выбрать сдатчика")
        .entry("Адрес, телефон, факс:", "AOC1:ATFC", "@s250", sender)
        .entry("Банковские реквизиты:", "AOC1:BANKC", "@s500", sender)
        .entry("Структурное подразделение:", "AOC1:SNAMEC", "@s250", sender);
    // One prompt covers two fields of 250 characters, the second with an empty prompt. The
    // object's name below is divided the same way, into two fields of 200.
    f.entry("Основание для составления акта:", "AOC1:OCH", "@s250", p1).entry("", "AOC1:OCH1", "@s250", p1);
    f.entry("Инвентарный номер:", "AOC1:INVN", "@s20", p1);
    f.entry("Объект основных средств:", "AOC1:OOC1", "@s200", p1).entry("", "AOC1:OOC2", "@s200", p1);
    f.entry("Заводской номер:", "AOC1:SERNUM", "@s20", p1).button(ObjectButton, p1, "Выбрать объект");
    f.entry("Местонахождение:", "AOC1:MESTO", "@s100", p1);
    f.entry("Наименование изготовителя:", "AOC1:NAMEZ", "@s250", p1);

    // The year is a text of four characters, not a date like K2 and K3 beside it. That is why its
    // calendar button has a handler of its own, pickYear(), which reduces the chosen day to a
    // year.
    f.entry("Год выпуска:", "AOC1:K1", "@s4", p2).button(YearButton, p2, "Календарь");
    f.date("Дата ввода в эксплуатацию:", "AOC1:K2", p2).date("Дата последнего кап. ремонта:", "AOC1:K3", p2);
    // Terms and sums alike are text controls here, so they accept wording such as years and
    // months, and the picture does not force a number. Code that calculates with them would have
    // to convert them first.
    f.entry("Фактический срок эксплуатации (лет,месяцев):", "AOC1:K4", "@s20", p2)
        .entry("Срок полезного использования:", "AOC1:K5", "@s20", p2)
        .entry("Сумма начисленной амортизации (износа):", "AOC1:K6", "@s20", p2)
        .entry("Остаточная стоимость (руб):", "AOC1:K7", "@s20", p2)
        .entry("Стоимость приобретения (руб):", "AOC1:K8", "@s20", p2)
        .entry("Стоимость приобретения (руб) получателя:", "AOC1:KP1", "@s20", p2)
        .entry("Срок полезного использования получателя:", "AOC1:KP2", "@s20", p2)
        .entry("Способ начислеения аморт. наименование:", "AOC1:KP3", "@s30", p2)
        .entry("Способ начислеения аморт. норма:", "AOC1:KP4", "@s20", p2);
    // These thirteen headings pair by position with the thirteen columns of the child list in
    // os1Acts(). Moving one without the other would put values under the wrong heading.
    f.lines(p2, {"Наименование", "Кол-во", "Единица измерений", "Признак преположительно содержатся Д/М",
                 "Золото", "Серебро", "Платина", "Палладий", "Код ОКПО", "Филиал", "Заводской №",
                 "Инвентарный номер", "Уникалиный ид."});
    // Seven lines of 100 characters, DX1 to DX7, with the prompt on the first only.
    for (int i = 1; i <= 7; ++i)
        f.entry(i == 1 ? "Другие характеристики:" : "", "AOC1:DX" + std::to_string(i), "@s100", p2);

    const std::string commission = "?Commission";
    f.date("Результат испытания на:", "AOC1:DZ", commission);
    f.choice("", "AOC1:PN", {"не проводились"}, " ", commission);
    // This choice and the one for further work below each have a text field after them for the
    // details, SNS and DRS. Nothing in these declarations ties the text to the choice, so both are
    // filled in separately.
    f.choice("Соответствие техническим условиям:", "AOC1:SN", {"соответствует", "не соответствует"}, "",
             commission);
    f.entry("Что не соответствует:", "AOC1:SNS", "@s100", commission);
    f.choice("Доработка:", "AOC1:DR", {"требуется", "не требуется"}, "", commission);
    f.entry("Что требуется:", "AOC1:DRS", "@s100", commission);
    f.entry("Заключение комиссии:", "AOC1:ZAKL", "@s250", commission);
    f.text("Приложение (Тех. док):", "AOC1:PRILOG", commission);
    f.commission("AOC1", commission);

    // The group "?Object" holds the signatures for handing over, accepting and keeping the object.
    // The object's own data are on "?Page1" and "?Page2".
    const std::string object = "?Object";
    f.signatory("Сдал:", "AOC1:DOLS", "AOC1:FIOS", object).date("Дата:", "AOC1:DS", object);
    f.entry("Табельный номер:", "AOC1:TBS", "@s60", object)
        .nameOnly("Главный бухгалтер:", "AOC1:FIOGBS", object);
    f.signatory("Принял:", "AOC1:DOP", "AOC1:FIP", object).date("Дата:", "AOC1:DP", object);
    f.date("По доверенности от:", "AOC1:DDP", object);
    f.entry("№:", "AOC1:ND", "@s10", object).entry("Выданной ФИО:", "AOC1:FIOV", "@s60", object);
    f.label("Объект основных средств принял на ответственное хранения", object);
    f.signatory("Должность:", "AOC1:DOLH", "AOC1:FIOН", object).date("Дата:", "AOC1:DDH", object);
    f.entry("Табельный номер:", "AOC1:TBH", "@s60", object);
    f.entry("Номер документа:", "AOC1:NDOC", "@s10", p4).date("Дата составления:", "AOC1:DDS", p4);
    f.nameOnly("Главный бухгалтер:", "AOC1:FIOGBP", p4);
    return f;
}

// The year button: the calendar's year into the year of manufacture, this year when none was chosen.
void pickYear(lib::RecordForm& form)
{
    // Brings what has been typed so far into the record. Without it, showRecord() at the end would
    // put the old values back over the user's unsaved typing.
    form.takeFields();
    // The calendar takes and returns the day as a number in text, and opens on today. An empty
    // answer becomes 0 in atol(), so the test below skips it.
    const long day = std::atol(lib::UserDate(std::to_string(rt::today())).c_str());
    // Only the year is kept: 15 March 2019 gives "2019".
    if (day > 0)
        setFormText(form, "AOC1:K1", std::to_string(rt::civilDate(std::int32_t(day)).year));
    // Applies only while the field is still blank. With "2015" already entered and no day chosen,
    // 2015 stays.
    if (formText(form, "AOC1:K1").empty())
        setFormText(form, "AOC1:K1", std::to_string(rt::civilDate(rt::today()).year));
    form.showRecord();
}

// Sends a press of one of the form's four buttons to its picker and returns true. For any other
// event or control it returns false, which tells the caller that the event is still to be handled.
bool ownButton(lib::RecordForm& form, const rt::Event& ev)
{
    if (ev.number != rt::event::Accepted)
        return false;
    const int control = ev.control;
    if (isButton(form, control, YearButton))
        pickYear(form);
    else if (isButton(form, control, ReceiverButton))
        os1Receiver(form);
    else if (isButton(form, control, SenderButton))
        os1Sender(form);
    else if (isButton(form, control, ObjectButton))
        os1Object(form);
    else
        return false;
    return true;
}

} // namespace

const lib::DictionaryDescription& os1Acts()
{
    // The initializer runs once, on the first call, and every later call returns the same object.
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        // Copying on insert is not switched off here, so a new act begins with the values of the
        // selected one. The list of blanked fields given to actPriming() below depends on this.
        actList(d, {.table = "AOC1",
                    .tables = {"AA_RO1", "AA1", "AA10", "AA11", "AA15", "AAA15", "AOC11", "AOD"},
                    .browse = "BRAOC1",
                    .form = "UPAOC1",
                    .title = "Форма № ОС-1  (прием-передача ОС)",
                    .formTitle = "Форма № ОС-1",
                    .order = {"AOC1:KDN", "AOC1:N"},
                    .findExpression = "AOC1:N,AOC1:NAMEP,AOC1:NAMEC",
                    .printCaption = "Просмотр и печать Формы ОС-1",
                    .jobKey = "0,200,1"});
        d.columns = {{"Номер документа", "AOC1:N", "@s20"},
                     {"Дата документа", "AOC1:DN", "@D6.b"},
                     {"Наименование сдатчика", "AOC1:NAMEC", "@s60"},
                     {"Наименование получателя", "AOC1:NAMEP", "@s60"},
                     {"Объект основных средств (Наименование марка модель)", "AOC1:OOC1", "@s60"},
                     {"Уникалиный ид.", "AOC1:ID", "@s32"}};
        d.form.groups = transferPages("ОС-1 страница-1", "Объект основных средств");
        const ActFields f = fields();
        f.into(d);
        // The lines shown are those whose AOC11:ID equals the act's AOC1:ID, found through the key
        // AOC11:KID. UPAOC11 is the form that os1Lines() describes.
        d.form.childLists = {childList(LinesList, "AOC11", "AOC11:KID", "AOC11:ID", "AOC1:ID",
                                       {{"AOC11:NAME", "@s60"},
                                        {"AOC11:KOL", "@n5"},
                                        {"AOC11:ED1", "@s10"},
                                        {"AOC11:PRDM", "@s1"},
                                        {"AOC11:AU", "@n_13.8b"},
                                        {"AOC11:AG", "@n_13.8b"},
                                        {"AOC11:PT", "@n_13.8b"},
                                        {"AOC11:PD", "@n_13.8b"},
                                        {"AOC11:OKPO", "@s11"},
                                        {"AOC11:FOKPO", "@s11"},
                                        {"AOC11:SERNUM", "@s20"},
                                        {"AOC11:INVN", "@s20"},
                                        {"AOC11:ID", "@s32"}},
                                       "UPAOC11")};
        // The copied act would otherwise bring along the data of another object. Blanking the
        // inventory number also makes the check on OK work for copies: from an act on number 123
        // the new one starts empty and cannot be accepted until a number is entered or an object
        // is picked.
        actPriming(d, {.id = "AOC1:ID",
                       .number = "AOC1:N",
                       .today = {"AOC1:DN"},
                       .blanked = {"AOC1:FOKPO", "AOC1:INVN", "AOC1:SERNUM", "AOC1:OKPOZ", "AOC1:K2",
                                   "AOC1:PRILOG"}});
        actButtons(d, f.signatories, ownButton);
        // OK without an inventory number stays on the object button, without a message.
        d.hooks.validateForm = [](lib::RecordForm& form) -> long {
            // The returned control number keeps the form open on that button, and 0 lets the OK go
            // on. A number typed by hand satisfies the check as well as one filled in by the
            // picker.
            return formText(form, "AOC1:INVN").empty() ? form.window().controlNumber(ObjectButton) : 0;
        };
        // The lambda asks for the finished static description at the time the form opens, because
        // the local d no longer exists then.
        d.hooks.form = [] { actFormProcedure(os1Acts()); };
        return d;
    }();
    return d;
}

// The form for one component of the object. It edits the name, the quantity, the metals and the
// mark; the unit, the OKPO codes and the serial and inventory numbers appear in the act's list but
// have no control here.
const lib::DictionaryDescription& os1Lines()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actPartForm(d, "AOC11", {"AOC1"}, "UPAOC11", "Строка акта ОС-1");
        // The group has an empty caption and must be declared under the name that f.metals() is
        // given below.
        d.form.groups = {{"?Metals", ""}};
        ActFields f;
        f.entry("Наименование:", "AOC11:NAME", "@s255", "").entry("Кол-во:", "AOC11:KOL", "@n5", "");
        f.metals("AOC11", "?Metals", "@N_13.8");
        // Added directly as a check box, with no picture and no group, so it stands outside
        // "?Metals".
        f.fields.push_back({.prompt = "Признак преположительно содержатся Д/М:",
                            .field = "AOC11:PRDM",
                            .kind = FieldKind::Check});
        f.into(d);
        // Ties a new line to its act by the id the child list selects on; without it the line
        // would not show under the act.
        d.form.insertDefaults = {{"AOC11:ID", "AOC1:ID"}};
        return d;
    }();
    return d;
}

} // namespace operations::acts
