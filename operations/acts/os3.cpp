// The acts OS-3 of transfer to repair and acceptance after it (AOC3): the customer (a department
// of the hospital and its subordinate hospital), the contractor (an organisation of the region),
// the contract with its planned and actual dates, the commission's conclusion and the signatures,
// with the repaired assets as lines (os3_lines.cpp).
#include "operations/acts/act_parties.h"
#include "operations/acts/act_shape.h"
#include "operations/acts/acts.h"

#include "library/forms/record_form.h"
#include "library/functions/shared_functions.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"

#include <string>

namespace operations::acts {

namespace {

const char* const CustomerButton = "?BCUSTOMER";
const char* const ContractorButton = "?BCONTRACTOR";

ActFields fields()
{
    ActFields f;
    const std::string p1 = "?Page1", p2 = "?Page2";
    const std::string customer = "?Customer", contractor = "?Contractor", object = "?Object";
    f.entry("Номер документа:", "AOC3:N", "@s20", p1).date("Дата составления:", "AOC3:DN", p1);
    f.label("Руководитель заказчика:", p1)
        .signatory("Должность:", "AOC3:DOLP", "AOC3:FIOP", p1)
        .date("Дата подписи:", "AOC3:DTP", p1);
    f.entry("ОКПО заказчика:", "AOC3:OKPOP", "@s11", p1);
    f.entry("Наименование:", "AOC3:NAMEP", "@s250", customer)
        .entry("Структурное подразделение:", "AOC3:SNAMEP", "@s250", customer)
        .button(CustomerButton, customer, "Выбрать отделение");
    f.entry("ОКПО исполнителя:", "AOC3:OKPOC", "@s11", contractor)
        .entry("Наименование:", "AOC3:NAMEC", "@s250", contractor)
        .button(ContractorButton, contractor, "Выбрать исполнителя");
    // The actual date stands beside the planned one.
    const auto actual = [&f, &p1](const std::string& field) {
        f.date("Факт:", field, p1);
        f.fields[f.fields.size() - 2].beside = true;
    };
    f.entry("Номер договора:", "AOC3:DOGN", "@s60", p1)
        .date("Дата договора:", "AOC3:DD", p1)
        .date("Дата начала договора:", "AOC3:DKN", p1);
    actual("AOC3:DFN");
    f.date("Дата окончания договора:", "AOC3:DKK", p1);
    actual("AOC3:DFK");
    f.lines(p1, {"П/П", "п/п", "Наименование", "Инвентарный номер", "Заводской номер",
                 "Восстановительная (остаточная) стоимость, руб.", "Фактический срок эксплуатации",
                 "Вид работы", "Уникалиный ид."});

    f.label("Заключение комиссии:", p2)
        .choice("Предусмотренные работы договором (заказом) выполнены", "AOC3:PNP",
                {"полностью", "не полностью"}, "", p2)
        .entry("Что не выполнено:", "AOC3:NP", "@s80", p2)
        .entry("", "AOC3:NP1", "@s250", p2)
        .choice("По окончании работ", "AOC3:REM", {"ремонта", "реконструкции", "модернизации"}, "", p2);
    for (int i = 1; i <= 4; ++i)
        f.entry(i == 1 ? "Результат:" : "", "AOC3:DX" + std::to_string(i), "@s100", p2);
    f.signatory("Председатель комиссии:", "AOC3:DOL1", "AOC3:FIO1", p2).label("Члены комиссии:", p2);
    for (int i = 2; i <= 6; ++i)
        f.signatory("Должность:", "AOC3:DOL" + std::to_string(i), "AOC3:FIO" + std::to_string(i), p2);
    f.signatory("Сдал:", "AOC3:DOLS", "AOC3:FIOS", object).date("Дата:", "AOC3:DS", object);
    f.signatory("Принял:", "AOC3:DOP", "AOC3:FIP", object).date("Дата:", "AOC3:DP", object);
    f.nameOnly("Главный бухгалтер:", "AOC3:FIOGBP", object);
    return f;
}

// The department chosen in the tree (AA11 buffer) as the customer: its subordinate hospital gives
// the OKPO, the organisation and its head (these stay when it has none); the department gives the
// subdivision, and its financially responsible person ("position name") the one who accepted.
void customer(lib::RecordForm& form)
{
    if (subordinateHospital()) {
        setFormText(form, "AOC3:OKPOP", lib::bufferText("AA10", "AA10:FOKPO"));
        setFormText(form, "AOC3:NAMEP", lib::bufferText("AA10", "AA10:NAME"));
        setFormText(form, "AOC3:FIOP", rt::firstChars(lib::bufferText("AA10", "AA10:FIOR"), 60));
    }
    setFormText(form, "AOC3:SNAMEP", lib::bufferText("AA11", "AA11:NAME"));
    const std::string person = lib::bufferText("AA11", "AA11:FIOMO");
    setFormText(form, "AOC3:DOP", lib::CarCdr("1", person, " "));
    setFormText(form, "AOC3:FIP", lib::CarCdr("-1", person, " "));
}

// The contractor from the organisation tree (organisation kind "2"), opened on the act's current one.
void contractor(lib::RecordForm& form)
{
    form.takeFields();
    if (pickOrganisation(formText(form, "AOC3:NAMEC"), "2")) {
        setFormText(form, "AOC3:OKPOC", lib::bufferText("AA_RO1", "RO1:OKPO"));
        setFormText(form, "AOC3:NAMEC", lib::bufferText("AA_RO1", "RO1:NAME"));
    }
    form.showRecord();
}

bool ownEvent(lib::RecordForm& form, const rt::Event& ev)
{
    if (pickerButton(form, ev, CustomerButton, "TRLPU1", "3", customer))
        return true;
    if (ev.number != rt::event::Accepted || !isButton(form, ev.control, ContractorButton))
        return false;
    contractor(form);
    return true;
}

// The list's number of a line: "1" for the first, none for the second (the heading "Установлено:"),
// "1.1", "1.2", ... for the lines after it.
std::string lineLabel(const rt::Record& line)
{
    const long number = long(line.integer(line.description().fieldIndex("AOC31:PP")));
    if (number == 1)
        return "1";
    return number > 2 ? "1." + std::to_string(number - 2) : std::string();
}

} // namespace

const lib::DictionaryDescription& os3Acts()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        actList(d, {.table = "AOC3",
                    .tables = {"AA_RO1", "AA1", "AA10", "AA11", "AA15", "AAA15", "AOC31", "AOD"},
                    .browse = "BRAOC3",
                    .form = "UPAOC3",
                    .title = "Печать Формы ОС-3  (передача в ремонт)",
                    .formTitle = "Форма ОС-3",
                    .order = {"AOC3:KDN", "AOC3:N"},
                    .printCaption = "Просмотр и печать Формы ОС-3",
                    .jobKey = "0,200,3"});
        d.resizer = lib::DictionaryResizer::None;
        d.columns = {{"Дата документа", "AOC3:DN", "@D6.b"},  {"Номер документа", "AOC3:N", "@s20"},
                     {"Номер договора", "AOC3:DOGN", "@s20"}, {"Дата договора", "AOC3:DD", "@D6.b"},
                     {"Исполнитель", "AOC3:NAMEC", "@s40"},   {"Заказчик", "AOC3:SNAMEP", "@s40"},
                     {"Уникалиный ид.", "AOC3:ID", "@s32"}};
        d.form.groups = {{"?Page1", "ОС-3 страница-1", ActSheet},
                         {"?Customer", "Организация-заказчик:", "", "?Page1"},
                         {"?Contractor", "Организация-исполнитель:", "", "?Page1"},
                         {"?Page2", "Страница-2", ActSheet},
                         {"?Object", "Объект основных средств", "", "?Page2"}};
        const ActFields f = fields();
        f.into(d);
        d.form.childLists = {childList(LinesList, "AOC31", "AOC31:KID", "AOC31:ID", "AOC3:ID",
                                       {{"", "@s8", lineLabel},
                                        {"AOC31:PP", "@n_6", {}, true},
                                        {"AOC31:NAME", "@s60"},
                                        {"AOC31:INVN", "@s20"},
                                        {"AOC31:SERNUM", "@s20"},
                                        {"AOC31:CENA", "@s20"},
                                        {"AOC31:SROC", "@s20"},
                                        {"AOC31:VID", "@s20"},
                                        {"AOC31:ID", "@s32"}},
                                       "UPAOC31")};
        actPriming(d, {.id = "AOC3:ID", .number = "AOC3:N", .today = {"AOC3:DN"}});
        actButtons(d, f.signatories, ownEvent);
        d.hooks.form = [] { actFormProcedure(os3Acts()); };
        return d;
    }();
    return d;
}

} // namespace operations::acts
