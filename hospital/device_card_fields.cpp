// The controls of the device card, by tab.
#include "hospital/device_card.h"

#include "hospital/device_codes.h"

#include <string>

namespace hospital::device_card {

namespace {

using lib::FieldKind;
using lib::FormField;

// The nine groups in cardGroups() that name this as their sheet are the tabs of one tab control.
// The boxes inside them point to their tab through within instead.
constexpr const char* Sheet = "?SHEET1";

// Builds an ordinary input row bound to a table column; kind and name are left at FormField's
// defaults. Pass beside = true when the control belongs on the row begun by the item before it in
// the list, as after a linkBox.
FormField entry(const char* prompt, const char* field, const char* picture, const char* group,
                bool beside = false)
{
    // Designated initialisers must follow the order in which FormField declares its members, or
    // the code does not compile, and members left out take their defaults. The same holds for the
    // rows written out by hand further down.
    return {.prompt = prompt, .field = field, .picture = picture, .beside = beside, .group = group};
}

// A value the user sees but cannot type over. It has no prompt and stands beside its predecessor
// by default, because its caption and button come before it in the list. The control name is given
// explicitly since one column may appear on two tabs, as AA15:NAMEFIN does.
FormField shown(const char* field, const char* name, const char* group, bool beside = true)
{
    return {.field = field, .name = name, .readOnly = true, .beside = beside, .group = group};
}

// The button is bound to no column and joins the current row, so its place in the list decides
// which field it stands by: moving it behind another entry moves it to that entry's row. A button
// that should begin its own row has to be written out by hand, as ?REGION1 is in operating().
FormField button(const char* caption, const char* name, const char* group, const char* tip = "")
{
    return {.prompt = caption,
            .kind = FieldKind::Button,
            .name = name,
            .tip = tip,
            .beside = true,
            .group = group};
}

// The text has a control name but no column, so it is not read from the record. Labels serve as
// units after a value, as captions in place of a prompt, and as figures that start from a fixed
// text such as "0.00".
FormField label(const char* text, const char* name, const char* group, bool beside = false)
{
    return {.prompt = text, .kind = FieldKind::Label, .name = name, .beside = beside, .group = group};
}

FormField check(const char* caption, const char* field, const char* group, const char* name = "")
{
    return {.prompt = caption, .field = field, .kind = FieldKind::Check, .name = name, .group = group};
}

// A disabled check box without a caption, spoken by the prompt of the row it begins.
FormField linkBox(const char* field, const char* group)
{
    // Leaving the prompt empty relies on the next control being placed beside the box, which is
    // why the entries that follow a linkBox in identification() pass true.
    return {.field = field, .kind = FieldKind::Check, .readOnly = true, .group = group};
}

// There is no beside parameter, so a spin made here begins a row of its own. One that must follow
// a label on the same row is written out, as the shelf life in registration() is.
FormField spin(const char* prompt, const char* field, const char* picture, const char* group,
               const char* name = "")
{
    return {.prompt = prompt,
            .field = field,
            .picture = picture,
            .kind = FieldKind::Spin,
            .name = name,
            .group = group};
}

// Holds the one display picture of the date rows, so a change here reaches every row made through
// date().
FormField date(const char* prompt, const char* field, const char* group)
{
    return entry(prompt, field, "@D6.b", group);
}

// Appends the rows in the order given, which is the order they take on the card. An
// initializer_list gives only const access to its elements, so they are copied into the vector,
// not moved.
void add(std::vector<FormField>& to, std::initializer_list<FormField> fields)
{
    to.insert(to.end(), fields);
}

// The status drop list: the texts and the codes they store.
FormField statusList()
{
    FormField f{.prompt = "Наличие в ЛПУ:", .field = "AA15:PR1", .kind = FieldKind::Choice, .group = "?TAB1"};
    // False asks for the full list of five, including "Группа (комплект)", not the shorter one for
    // components. Text and code go in at the same index: "Заявлено" is choice 2 and its code "2"
    // is value 2, counting from zero. Adding to one vector alone would pair the texts with the
    // wrong codes.
    for (const StatusChoice& c : statusChoices(false)) {
        f.choices.push_back(c.text);
        f.values.push_back(c.code);
    }
    return f;
}

// Builds the block above the tabs. The name row passes an empty group and so stands outside the
// box; the rest goes into ?GROUP8, which in cardGroups() has neither a sheet nor a parent tab.
void identification(std::vector<FormField>& f)
{
    const char* g = "?GROUP8";
    add(f, {
               // The links to the catalogue's product, certificate and maker stand at the left of the
               // rows whose edits drop them.
               linkBox("AA15:SYSMT", ""),
               entry("Наименование МИ:", "AA15:NAMEMT", "@s200", "", true),
               {.prompt = "Вид МИ:", .field = "AA15:NAME", .picture = "@s120", .readOnly = true, .group = g},
               button("...", "?BVID", g),
               button("Справочник", "?BSERT", g, "Выбор изделия и предприятия\r\nиз справочника"),
               linkBox("AA15:ID", g),
               entry("Марка, модель:", "AA15:MODEL", "@s50", g, true),
               {.prompt = "Страна происхождения:",
                .field = "AA15:OKCM",
                .picture = "@s2",
                .readOnly = true,
                .group = g},
               button("...", "?BOKSM", g),
               linkBox("AA15:SYSPR", g),
               entry("Изготовитель:", "AA15:NAMEPR", "@s125", g, true),
               entry("Исполнение:", "AA15:MOD", "@s50", g),
               entry("ТУ:", "AA15:TU", "@s30", g),
           });
}

// Financing and procurement programme: on the first tab (`tab1`) and on the operating tab.
void financing(std::vector<FormField>& f, const char* g, bool tab1)
{
    const char* programmeTip = "Региональная или ведомственная\r\nпрограмма закупки";
    // Both copies end up in one field list and bind the same columns, so tab1 selects different
    // control names to keep them apart. The "..." buttons share the base name ?BIFIN: the source
    // takes ?BIFIN or ?BIFIN:2, the programme ?BIFIN:3 or ?BIFIN:4. A control added here needs two
    // names as well.
    add(f, {
               label("Источник финансирования:", tab1 ? "?SFIN:2" : "?SFIN", g),
               button("...", tab1 ? "?BIFIN:2" : "?BIFIN", g),
               shown("AA15:NAMEFIN", tab1 ? "?AA15:NAMEFIN:2" : "?AA15:NAMEFIN", g),
               button("Сброс", tab1 ? "?BCL1:2" : "?BCL1", g),
               label("Программа закупки:", tab1 ? "?SPO:2" : "?SPO", g),
               button("...", tab1 ? "?BIFIN:4" : "?BIFIN:3", g, programmeTip),
               shown("AA15:PONAME", tab1 ? "?AA15:PONAME:2" : "?AA15:PONAME", g),
               button("Сброс", tab1 ? "?BCL2:2" : "?BCL2", g),
           });
}

// Fills the first tab box by box, in the same order as cardGroups() lists the boxes. The status
// list goes first and stands on the tab itself, outside them.
void registration(std::vector<FormField>& f)
{
    f.push_back(statusList());
    const char* q = "?GROUP9";
    // Shelf life and the individual accounting flag are bound a second time, in ?NORM and ?GROUP7,
    // so the copies here carry names ending in ":2". This copy of the flag starts hidden.
    add(f, {
               spin("Количество изделий:", "AA15:KOL", "@n5", q),
               label("Срок годности:", "?SROK2", q),
               {.field = "AA15:SRGOD",
                .picture = "@n3",
                .kind = FieldKind::Spin,
                .name = "?AA15:SRGOD:2",
                .beside = true,
                .group = q},
               label("мес.", "?SRMES", q, true),
               {.prompt = "Индивидуальный учет",
                .field = "AA15:PINV",
                .kind = FieldKind::Check,
                .name = "?AA15:PINV:2",
                .hidden = true,
                .group = q},
           });
    const char* v = "?GROUP10";
    // The caption is a named label, not the field's prompt. Its text equals the valuePrompt that
    // initialCardDisplay() starts from and that the display rules replace with a cost per unit for
    // some statuses, so a new wording has to be made in both places.
    add(f, {
               label("Балансовая стоимость:", "?SBS1", v),
               {.field = "AA15:BALS", .picture = "@n-14.2", .beside = true, .group = v},
               label("руб.", "?SRUB", v, true),
           });
    financing(f, "?GRFIN", true);
    const char* r = "?GROUP7";
    // The ownership combo gives texts without separate values, unlike the status list. The year or
    // date of manufacture is plain text, not a date() row: its ten characters hold either "2015"
    // or the full "2015.03.20", the two forms named in the tip. ?SSER starts with the same text as
    // serialPrompt, which the display rules change to a batch number under group accounting.
    add(f, {
               entry("Примечание:", "AA15:DOP", "@s255", r),
               check("Индивидуальный учет", "AA15:PINV", r),
               {.prompt = "Форма владения:",
                .field = "AA15:FS",
                .picture = "@s50",
                .kind = FieldKind::Combo,
                .group = r,
                .choices = {"Доверительное управление", "Собственность"}},
               check("Одноразовое", "AA15:PRRAZ", r),
               entry("Номер регистрационного удостоверения МИ:", "AA15:GOSREESTR", "@s25", r),
               button("...", "?BUTTON52", r),
               entry("Номер сертификата соответствия:", "AA15:NUMSORT", "@s50", r),
               date("Срок действия:", "AA15:DATEND", r),
               button("...", "?BUTTON51", r),
               check("Имплантируемое", "AA15:PRIMPL", r),
               entry("Наименование по бухгалтерскому учету:", "AA15:NAMEN", "@s200", r),
               entry("Где находится:", "AA15:GDE", "@s149", r),
               date("Дата поступления:", "AA15:DLPU", r),
               button("...", "?BDLPU", r),
               {.prompt = "Год/дата выпуска:",
                .field = "AA15:GODVYP",
                .picture = "@s10",
                .tip = "ГГГГ или ГГГГ.ММ.ДД",
                .group = r},
               button("...", "?BUTTON15", r),
               label("Заводской номер:", "?SSER", r),
               {.field = "AA15:SERNUM", .picture = "@s30", .beside = true, .group = r},
               entry("N контракта на поставку:", "AA15:CONTRACT", "@s50", r),
               label("Поставщик:", "?SPOST", r),
               button("...", "?BPOST", r),
               shown("AA15:PRNAME", "?AA15:PRNAME", r),
               button("Сброс", "?BUTTON42", r),
           });
    f.push_back({.prompt = "N документа:",
                 .field = "AA15:NDOC",
                 .picture = "@s100",
                 .tip = "№ документа\r\nзаявки / подтверждения",
                 .group = "?GROUP11"});
    const char* a = "?GROUP2";
    // Accrued wear and residual value have no column; they read "0.00" until ?SNI and ?SNR are set
    // by name. AA15:OBNAME is the commissioning date here, however its name reads. A code typed
    // into AA15:OKOF lasts only for individually accounted devices, since normalised() in
    // device_codes.cpp clears it for the others.
    add(f, {
               entry("Документация на русском языке:", "AA15:RUDOC", "@s255", a),
               {.prompt = "Причины списания/замены:",
                .field = "AA15:STAT",
                .picture = "@s50",
                .readOnly = true,
                .group = a},
               button("...", "?BUTTON16", a),
               entry("Предварительный износ:", "AA15:IZN", "@n5.1", a),
               label("лет", "?SIZN", a, true),
               entry("N акта приема-передачи:", "AA15:NAKTP", "@s50", a),
               entry("Номер формуляра:", "AA15:NFORM", "@s50", a),
               entry("N акта ввода в экспл.:", "AA15:NAKTV", "@s50", a),
               entry("N акта списания:", "AA15:NAKTS", "@s50", a),
               {.prompt = "Код по ОКОФ:",
                .field = "AA15:OKOF",
                .picture = "@s10",
                .tip = "Для изделий, подлежащих \r\nинвентарному учету",
                .group = a},
               button("...", "?BUTTON45", a),
               check("Требует замены", "AA15:TRZ", a),
               entry("Инвентарный номер:", "AA15:INVN", "@s20", a),
               entry("Гарантийный срок:", "AA15:GARANT", "@n5.1", a),
               label("лет", "?SGAR", a, true),
               date("Дата принятия к учету:", "AA15:DBAL", a),
               button("...", "?BUTTON14", a),
               date("Дата списания с учета:", "AA15:DSBAL", a),
               button("...", "?BUTTON17", a),
               label("Начисленный износ:", "?SSNI", a),
               label("0.00", "?SNI", a, true),
               label("Остаточная стоимость:", "?SSNR", a),
               label("0.00", "?SNR", a, true),
               label("руб.", "?SNRRUB", a, true),
               entry("Срок амортизации:", "AA15:AMOSROK", "@n5.1", a),
               label("лет", "?SAMO", a, true),
               date("Дата ввода в экспл.:", "AA15:OBNAME", a),
               button("...", "?BUTTON17:2", a),
           });
}

void operating(std::vector<FormField>& f)
{
    // The tab itself is passed as the group, because this tab has no financing box of its own like
    // ?GRFIN on the first one.
    financing(f, "?TAB5", false);
    const char* u = "?GROUP4";
    // The two running-time figures share the row of the long label before them and have no
    // prompts, so only their tips tell average from actual. The asterisk in "ед.*" refers to the
    // label "* ед.- единицы ресурса:", with the blank label ?S7:NAME beside it.
    add(f, {
               label("0.0", "?PR2", u),
               label("%", "?SPR2", u, true),
               label("0.0", "?PR1", u, true),
               label("%", "?SPR1", u, true),
               label("Предварительная наработка по средним / фактическим показателям (ед.*):", "?SVYR", u),
               {.field = "AA15:VYRS",
                .picture = "@s10",
                .tip = "Предварительная наработка \r\nпо средним показателям (ед.*)",
                .beside = true,
                .group = u},
               {.field = "AA15:VYRF",
                .picture = "@s10",
                .tip = "Предварительная наработка \r\nпо фактическим показателям (ед.*)",
                .beside = true,
                .group = u},
               spin("Установленный/назначенный ресурс (ед.*):", "AA15:ED", "@n9", u),
               button("...", "?BUTTON49", u, "Продление\r\nресурса"),
               entry("Средняя длительность применения (ед.*):", "AA15:MINCLI", "@n10.4", u),
               spin("Среднее количество применений в смену:", "AA15:KSMEN", "@n5", u),
               spin("Количество смен:", "AA15:KDAY", "@n2", u),
               label("Общая наработка:", "?SSUMALL", u),
               label("0.0", "?SUMALL", u, true),
               label(" * ед.- единицы ресурса:", "?SED", u),
               button("...", "?BUTTON43", u),
               label(" ", "?S7:NAME", u, true),
               {.prompt = "Журнал интенсивности эксплуатации",
                .kind = FieldKind::Button,
                .name = "?REGION1",
                .group = u},
           });
    const char* n = "?NORM";
    // The unit labels matter when reading these columns: shelf life is in months and service life
    // in years, so two years is 24 in AA15:SRGOD but 2 in AA15:SROKS. AA15:SRGOD is the same
    // column as in ?GROUP9, not a second value.
    add(f, {
               spin("Срок годности", "AA15:SRGOD", "@n3", n),
               label("мес.", "?SSRGOD", n, true),
               spin("Срок службы              (по техдокументации):", "AA15:SROKS", "@n3", n),
               label("лет", "?SSROKS", n, true),
               spin("Норма длительности применения:", "AA15:NORMDP", "@n5", n),
               label("ед.*", "?SNORMDP", n, true),
               spin("Норма количества применений в смену:", "AA15:NKI", "@n5", n),
               entry("Периодичность ТО:", "AA15:PERIODOB", "@s20", n),
               label("мес.", "?SPERIODOB", n, true),
               entry("Трудоемкость ТО:", "AA15:TRUDTO", "@n10.2", n),
               label("чел.ч", "?STRUDTO", n, true),
           });
    const char* t = "?TAB5";
    // These rows return to the tab itself after the two boxes, so they are added separately,
    // between ?NORM and ?EXTRA.
    add(f, {
               label("Форма 30:", "?SSTAT", t),
               button("...", "?BSTAT", t),
               label(" ", "?NST", t, true),
               button("Сброс", "?BCLSTAT", t),
               {.prompt = "Полученный или ожидаемый эффект от применения изделия:",
                .field = "AA15:EP",
                .kind = FieldKind::Text,
                .group = t},
               {.prompt = "Причины неэффективного использования:",
                .field = "AA15:NEP",
                .kind = FieldKind::Text,
                .group = t},
               {.prompt = "Отзыв об изделии:", .field = "AA15:OTS", .kind = FieldKind::Text, .group = t},
           });
    const char* x = "?EXTRA";
    add(f, {
               entry("Поле 1:", "AA15:FIELD1", "@s50", x),
               entry("Поле 2:", "AA15:FIELD2", "@s50", x),
               entry("Поле 3:", "AA15:FIELD3", "@s50", x),
           });
}

void metals(std::vector<FormField>& f)
{
    const char* m = "?METALS";
    add(f, {
               entry("Золото:", "AA15:AU", "@n-18.8", m),
               entry("Серебро:", "AA15:AG", "@n-18.8", m),
               entry("Платина:", "AA15:PT", "@n-18.8", m),
               entry("Палладий:", "AA15:PD", "@n-18.8", m),
           });
    // The flag for presumed precious metals goes on the tab, outside the box of weights, as it is
    // kept apart from the four amounts in grams.
    f.push_back(check("Преположительно содержатся драгметаллы", "AA15:PRDM", "?TAB9"));
}

} // namespace

// The order of the calls is the order of the controls on the card, so a new tab's builder belongs
// at its tab's place. Journal, consumables, metrology, staff, incidents and services receive no
// fields here; they exist only as groups.
std::vector<FormField> cardFields()
{
    std::vector<FormField> f;
    identification(f);
    registration(f);
    operating(f);
    metals(f);
    return f;
}

// Group names in the field rows must match these names exactly: they are plain strings, so a
// misspelt one still compiles. The numbers in the tab names do not give the order; ?TAB5 is second
// and ?TAB2 third.
std::vector<lib::FormGroup> cardGroups()
{
    return {
        {.name = "?GROUP8"},
        {.name = "?TAB1", .caption = "Регистрация и учет", .sheet = Sheet},
        {.name = "?GROUP9", .within = "?TAB1"},
        {.name = "?GROUP10", .within = "?TAB1"},
        {.name = "?GRFIN", .within = "?TAB1"},
        {.name = "?GROUP7", .within = "?TAB1"},
        {.name = "?GROUP11", .within = "?TAB1"},
        {.name = "?GROUP2", .within = "?TAB1"},
        {.name = "?TAB5", .caption = "Эксплуатационные данные", .sheet = Sheet},
        {.name = "?GROUP4", .caption = "Учет наработки:", .within = "?TAB5"},
        {.name = "?NORM", .caption = "Нормируемые параметры", .within = "?TAB5"},
        {.name = "?EXTRA", .caption = "Дополнительные параметры:", .within = "?TAB5"},
        {.name = "?TAB2", .caption = "Журнал работ", .sheet = Sheet},
        {.name = "?TAB7", .caption = "Расходные материалы", .sheet = Sheet},
        {.name = "?TAB6", .caption = "Метрология", .sheet = Sheet},
        {.name = "?GROUP6", .within = "?TAB6"},
        {.name = "?TAB11", .caption = "Персонал", .sheet = Sheet},
        {.name = "?TAB3", .caption = "Инциденты", .sheet = Sheet},
        {.name = "?TAB4", .caption = "Работы и услуги", .sheet = Sheet},
        {.name = "?TAB9", .caption = "Драгметаллы", .sheet = Sheet},
        {.name = "?METALS", .caption = "Содержание драгметаллов (г):", .within = "?TAB9"},
    };
}

} // namespace hospital::device_card
