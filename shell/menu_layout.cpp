/*
 * Holds the frame's whole menu bar as one compile-time table and answers lookups in it by field
 * number or control name. Small constexpr builders fill the rows, a lambda derives an index from
 * number to row, and a static_assert stops the build when the numbering breaks. The public
 * functions hand out views of that one table, so nothing is allocated and no set-up call has to
 * come first. A control name becomes a number through menuNumber and then a row through menuEntry;
 * since a row names its enclosing menu by number, the same lookup also climbs the tree.
 */
#include "shell/menu_layout.h"

#include <array>

namespace shell {
namespace {

using K = MenuKind;
using A = StandardAction;

// Leaves asks and mode at their defaults, so the procedure starts without the close-all question
// and GLO:MODE keeps its value.
constexpr MenuCommand starts(const char* procedure)
{
    return {CommandKind::Start, procedure};
}
// The mode lets one procedure serve several items: "?RO3" and "?RO4" both start TRAA_RO11, the
// first with "0" and the second with "1". The false in the middle is the asks field, which has to
// be filled to reach mode in positional initialisation.
constexpr MenuCommand startsWithMode(const char* procedure, const char* mode)
{
    return {CommandKind::Start, procedure, false, mode};
}
// Here the target is a SERVICE code and not a procedure name. The call runs on a new program
// thread, after the close-all question.
constexpr MenuCommand asksStartsService(const char* code)
{
    return {CommandKind::StartService, code, true};
}
// Same fields as asksStartsService, but the kind makes SERVICE run on the frame's own thread;
// choosing between the two builders decides the thread.
constexpr MenuCommand asksFrameService(const char* code)
{
    return {CommandKind::FrameService, code, true};
}
// Without the question, for codes such as "VIEW" and "ABOUT" that run while the other windows stay
// open.
constexpr MenuCommand frameService(const char* code)
{
    return {CommandKind::FrameService, code};
}
// For kinds that carry their whole meaning themselves; target stays nullptr except where the kind
// needs a name, as Batch does with "BATCHJOB".
constexpr MenuCommand special(CommandKind kind, const char* target = nullptr)
{
    return {kind, target};
}

// The builders fill MenuEntry by position, so they depend on its field order: a field inserted or
// moved in the struct has to be followed in each of them. Hidden and disabled are neighbouring
// bools, and swapping them would still compile. A menu carries an empty command, as choosing it
// just opens its entries.
constexpr MenuEntry menu(int number, const char* name, int parent, const char* text, bool hidden = false,
                         bool disabled = false, const char* status = nullptr)
{
    return {number, name, parent, K::Menu, text, status, hidden, disabled, A::None, MenuCommand{}};
}
// Items start enabled, with no parameter to change that; an item is locked at first through a
// disabled menu above it or later by the menu rules. Hidden comes before status, so an item with a
// status text has to state Shown or Hidden as well.
constexpr MenuEntry item(int number, const char* name, int parent, const char* text, MenuCommand command,
                         bool hidden = false, const char* status = nullptr)
{
    return {number, name, parent, K::Item, text, status, hidden, false, A::None, command};
}
// The command stays None because the window system carries out the action by itself; a row has
// either an action or a command.
constexpr MenuEntry standard(int number, const char* name, int parent, const char* text, A action,
                             const char* status)
{
    return {number, name, parent, K::Item, text, status, false, false, action, MenuCommand{}};
}
// The row says which switch the item is bound to through its command kind, but holds no checked
// state: that lives in the bound variable.
constexpr MenuEntry check(int number, const char* name, int parent, const char* text, MenuCommand command)
{
    return {number, name, parent, K::Check, text, nullptr, false, false, A::None, command};
}
// Number 0 and no name mean that the menu rules cannot reach this line, so its hidden mark is
// fixed by the layout. The one after "?RO6" is hidden this way together with its item.
constexpr MenuEntry separator(int parent, bool hidden = false)
{
    return {0, nullptr, parent, K::Separator, nullptr, nullptr, hidden, false, A::None, MenuCommand{}};
}
// For a separator that the rules show or hide along with its neighbours, such as "?CYCS" with
// "?CYCL". It takes a field number like an item and counts towards MenuEntryCount.
constexpr MenuEntry namedSeparator(int number, const char* name, int parent, bool hidden)
{
    return {number, name, parent, K::Separator, nullptr, nullptr, hidden, false, A::None, MenuCommand{}};
}

// Names for the bare bool arguments in the table. Shown and Hidden go in the hidden place,
// Disabled in the one after it: "Shown, Disabled" gives hidden = false and disabled = true.
constexpr bool Hidden = true;
constexpr bool Disabled = true;
constexpr bool Shown = false;

// Status texts that several items share.
constexpr const char* LoadRegStatus =
    "Загрузка файлов REG_MT.TPS с дополнением и изменением имеющихся данных";

// Row order is the order on screen, and field numbers run down from -1 without a gap, skipping
// unnamed separators. A row inserted in the middle therefore shifts the numbers of all named rows
// below it, the parent numbers that refer to them, and MenuEntryCount. Each menu stands above its
// entries, so a parent number is nearer to 0 than the row's own and a climb through parents ends
// at 0. The array's length is deduced from the rows.
constexpr auto Layout = std::to_array<MenuEntry>({
    menu(-1, "?FILEMENU", 0, "Настройка  ", Shown, Disabled),
    item(-2, "?RQZ", -1, "Параметры...", asksStartsService("RQZ")),
    separator(-1),
    standard(-3, "?EXIT", -1, "В&ыход", A::CloseFrame, "Выход из приложения"),

    menu(-4, "?OT", 0, "Отчеты  ", Shown, Disabled),
    item(-5, "?TREE", -4, "Дерево отчетов", starts("JobWindow")),
    separator(-4),
    check(-6, "?GLO:YESEDIT", -4, "Разрешить редактирование отчетов", special(CommandKind::ToggleYesEdit)),
    namedSeparator(-7, "?CYCS", -4, Hidden),
    item(-8, "?CYCL", -4, "Пакетная обработка заданий", special(CommandKind::Batch, "BATCHJOB"), Hidden),

    menu(-9, "?DC", 0, "Оснащение  ", Hidden),
    item(-10, "?L0", -9, "Стандарты ОСНАЩЕНИЯ", starts("TRSTD")),
    separator(-9),
    item(-11, "?LN2", -9, "Оснащение от видов МИ", starts("BRBB4Q1")),
    separator(-9),
    item(-12, "?LN222", -9, "Дерево видов МИ", starts("TRBB4N")),
    separator(-9),
    item(-13, "?LN4", -9, "Отделение - вид и РМ", starts("BRBB5PR")),
    separator(-9),
    item(-14, "?LN2223", -9, "ЛПУ - отделение - мощность", starts("BRB2P")),
    separator(-9),
    item(-15, "?LN4442", -9, "ЛПУ - отделение - вид", starts("BRPOWER")),
    separator(-9),
    item(-16, "?LN6", -9, "Классы оборудования", starts("TRCLASS1")),
    separator(-9),
    item(-17, "?LN1", -9, "_Оснащение от РМ", starts("BROCN")),
    item(-18, "?LN5", -9, "_Врачебные должности и РМ", starts("BRDS1")),

    menu(-19, "?DIC", 0, "Справочники  ", Shown, Disabled),
    item(-20, "?MT11", -19, "Медицинские изделия", starts("BRPRODSERT")),
    separator(-19),
    item(-21, "?MT22", -19, "Предприятия", starts("BRPREDSERT")),
    separator(-19),
    item(-22, "?MT3", -19, "Реестр медицинских изделий ", starts("BRR1REG")),
    separator(-19),
    item(-23, "?MT33", -19, "Реестр СИМН", starts("BRR1REGCI")),
    separator(-19),
    item(-24, "?MT4", -19, "Статотчетность по форме 30", starts("BRSTAT")),
    separator(-19),

    menu(-25, "?СПРАВОЧНИКИСИСТЕМНЫЕСПРАВОЧНИКИ", -19, "Системные справочники"),
    item(-26, "?N11", -25, "Типы ЛПУ", starts("BRB2")),
    separator(-25),
    item(-27, "?N12", -25, "Подразделения ЛПУ", starts("BRBB5")),
    separator(-25),
    item(-28, "?N13", -25, "Медицинский персонал", starts("BRVRACH")),
    separator(-25),
    item(-29, "?N14", -25, "Источники финансирования", starts("BRFIN")),
    separator(-25),
    item(-30, "?N15", -25, "Программы закупки", starts("BRFIN2")),
    separator(-25),
    item(-31, "?N16", -25, "Виды деятельности", starts("BRS4VIDD")),
    separator(-25),
    item(-32, "?N161", -25, "Виды документов", starts("BRS4VIDDOC")),
    separator(-25),
    item(-33, "?N162", -25, "Виды измерений", starts("BRSVIZ")),
    separator(-25),
    item(-34, "?N17", -25, "Виды изделий", starts("TRBB4S")),
    separator(-25),
    item(-35, "?N19", -25, "Назначение", starts("BRBB7"), Hidden),
    namedSeparator(-36, "?N19X", -25, Hidden),
    item(-37, "?N32", -25, "Степень риска", starts("BRS5RISK")),
    separator(-25),
    item(-38, "?N1A", -25, "Единицы измерения", starts("TRED")),
    separator(-25),
    item(-39, "?N1B", -25, "Наименования характеристик", starts("TRBGX")),
    separator(-25),
    item(-40, "?N1С", -25, "Причины списания", starts("BRS10SOST1")), // the name ends in a Cyrillic С
    separator(-25),
    item(-41, "?N1D", -25, "Причины простоя", starts("BRPPROST")),
    namedSeparator(-42, "?XX1", -25, Shown),
    item(-43, "?N171", -25, "Функциональное назначение", starts("BRBB8")),
    separator(-25),
    item(-44, "?N18", -25, "Область применения", starts("BRBB6")),
    namedSeparator(-45, "?XX2", -25, Hidden),
    item(-46, "?N160", -25, "Виды ответственности", starts("BRS4VIDDOT"), Hidden),
    separator(-25),
    item(-47, "?N1601", -25, "Виды работ (услуг) при осуществлении медицинской деятельности",
         starts("BRBB9")),
    separator(-19),

    menu(-48, "?CLS", -19, "Классификаторы  "),
    item(-49, "?N21", -48, "ОКСМ - Страны мира ", starts("BRS1OKSM")),
    separator(-48),
    item(-50, "?N22", -48, "ОКЭР - Федеральные округа", starts("BROKER")),
    separator(-48),
    item(-51, "?N23", -48, "ОКАТО - Субъекты федерации", starts("BRS2OKATO")),
    separator(-48),
    item(-52, "?N24", -48, "ОКАТО - Административное деление", starts("BRS23OKATOR")),
    separator(-48),
    item(-53, "?N26", -48, "ОКВЭД - Виды экономической деятельности", starts("BRS11OKVED")),
    separator(-48),
    item(-54, "?N27", -48, "ОКФС - Формы собственности", starts("BRS11KFC")),
    separator(-48),
    item(-55, "?N28", -48, "ОКОПФ - Организационно-правовые формы", starts("BRS11KOPF")),
    separator(-48),
    item(-56, "?N29", -48, "ОКОГУ - Органы управления", starts("BRS11OKOGU")),
    separator(-48),
    item(-57, "?N2A", -48, "ОКП МИ - Продукция", starts("BRS3OKP")),
    separator(-48),
    item(-58, "?N2B", -48, "РУ - Работы и  услуги", starts("TRSMU1")),
    separator(-48),
    item(-59, "?N2C", -48, "ОКОФ -  Основные фонды", starts("BRS3OKOF")),
    separator(-19),

    menu(-60, "?NS", -19, "Неблагоприятные события (инциденты)"),
    item(-61, "?N31", -60, "Продукция МИ (инциденты)", starts("BRAA3")),
    separator(-60),
    item(-62, "?N33", -60, "Справочник кодов  неблагоприятных событий", starts("BRS6NSKAT")),

    menu(-63, "?ALLLPU", 0, "РЕГИОН  ", Shown, Disabled),
    item(-64, "?RO1", -63, "Оснащение региона", starts("TRREG")),
    separator(-63),
    item(-65, "?RO1_", -63, "Оснащение ЛПУ (Списком)", starts("BRLPU1")),
    separator(-63),
    item(-66, "?RO1A", -63, "Региональные и ведомственные программы закупки", starts("TRFIN3")),
    separator(-63),
    item(-67, "?RO2A", -63, "Табель оснащения региона", starts("TRRTABF")),
    item(-68, "?RO2AA", -63, "Табель оснащения по ведомствам", starts("TRRTABFN"), Hidden),
    separator(-63),
    item(-69, "?RO2AB", -63, "Стандарты оснащения РЕГИНА", starts("TRREGSTD")),
    separator(-63),
    item(-70, "?РЕГИОНПЛАН", -63, "Анализ заявок", starts("TRPLAN")),
    separator(-63),
    item(-71, "?RO3", -63, "Организации здравоохранения", startsWithMode("TRAA_RO11", "0")),
    separator(-63),
    item(-72, "?RO4", -63, "Страховые организации", startsWithMode("TRAA_RO11", "1")),
    separator(-63),
    item(-73, "?RO5", -63, "Сервисные организации и поставщики", startsWithMode("TRAA_RO11REM", "2")),
    separator(-63),
    item(-74, "?RO6", -63, "Административные воздействия", starts("BRAA_RO2"), Hidden,
         "Учет административных воздействий"),
    separator(-63, Hidden),

    menu(-75, "?РЕГИОНЗАГРУЗИТЬДАННЫЕИЗЛПУ", -63, "Загрузить данные из ЛПУ "),
    menu(-76, "?РЕГИОНЗАГРУЗИТЬДАННЫЕИЗЛПУРЕГИОН", -75, "Загрузить регион", Hidden),
    item(-77, "?RO77", -76, "Дополнить", asksFrameService("LOADREG"), Hidden, LoadRegStatus),
    menu(-78, "?РЕГИОНЗАГРУЗИТЬДАННЫЕИЗЛПУЛПУ", -75, "Загрузить ЛПУ", Hidden),
    item(-79, "?РЕГИОНЗАГРУЗИТЬДАННЫЕИЗЛПУЛПУITEM136", -75, "Дополнить", asksFrameService("LOADLPU"), Shown,
         "Загрузка файлов LPU_MT.TPS с дополнением и изменением имеющихся данных"),
    separator(-75),
    item(-80, "?RO7", -75, "Заменить все", asksFrameService("LOADLPU1"), Shown,
         "Загрузка файлов LPU_MT.TPS с полной заменой имеющихся данных"),
    separator(-63),

    menu(-81, "?RO8", -63, "Данные для передачи в ЛПУ"),
    item(-82, "?RO11", -81, "Создать транспортный диск для ЛПУ", asksFrameService("MKLPU")),
    separator(-81),
    item(-83, "?RO12", -81, "Отправить по электронной почте", asksFrameService("MAILLPU"), Hidden),
    separator(-63),

    menu(-84, "?RO13", -63, "Данные для передачи в ЦЕНТР"),
    item(-85, "?RO21", -84, "Выгрузить данные для ЦЕНТРА за период", asksStartsService("KVARTAL")),
    separator(-84),
    item(-86, "?RO22", -84, "Отправить по электронной почте", asksFrameService("MAILDISK"), Hidden),

    namedSeparator(-87, "?RLP1", -63, Shown),
    check(-88, "?RLP2", -63, "Разрешить редактирование ЛПУ", special(CommandKind::HospitalEditing)),

    menu(-89, "?CURLPU", 0, "ЛПУ  ", Shown, Disabled),
    item(-90, "?ROL1", -89, "Оснащение ЛПУ", starts("TRLPU1")),
    separator(-89),
    item(-91, "?ROL31", -89, "Быстрый просмотр МИ", starts("BRAA15X1")),
    separator(-89),
    item(-92, "?ROL32", -89, "Персонал", starts("BRAA13X")),
    namedSeparator(-93, "?XX3", -89, Hidden),
    item(-94, "?ROL33", -89, "Нормы, ответственные, план развития", starts("BRAA133"), Hidden),
    separator(-89),
    item(-95, "?ROL2", -89, "Штатное расписание", starts("TRLPU2")),
    separator(-89),
    item(-96, "?ROL4", -89, "Региональный табель оснащения (просмотр)", startsWithMode("TRLTABF", "")),
    item(-97, "?ROL5", -89, "Ведомственный табель оснащения (просмотр)", MenuCommand{}, Hidden),
    separator(-89),
    separator(-89),
    item(-98, "?ЛПУСТАНДАРТЫОСНАЩЕНИяЛПУ", -89, "Стандарты оснащения ЛПУ", starts("TRLPUSTD")),

    menu(-99, "?ROL61", -89, "Акты", Hidden),
    item(-100, "?ЛПУАКТЫАКТЫОС1ПРИЕМПЕРЕДАЧАОС", -99, "Акты ОС1 (прием-передача ОС)", starts("BRAOC1")),
    item(-101, "?ЛПУАКТЫАКТЫОС1БПРИЕМПЕРЕДАЧАГРУППОС", -99, "Акты ОС1б (прием - передача групп ОС)",
         starts("BRAOC1B")),
    item(-102, "?ЛПУАКТЫАКТЫОС2ВНУТРЕННЕЕПЕРЕМЕЩЕНИЕОС", -99, "Акты ОС2 (внутреннее перемещение ОС)",
         starts("BRAOC2")),
    item(-103, "?ЛПУАКТЫАКТЫОС3ПЕРЕДАЧАВРЕМОНТ", -99, "Акты ОС3 (передача в ремонт)", starts("BRAOC3")),
    separator(-99),
    item(-104, "?ЛПУАКТЫИНВЕНТАРИЗАЦИОННАЯОПИСЬДРАГМЕТАЛЛЫ", -99, "ИНВЕНТАРИЗАЦИОННАЯ ОПИСЬ (драгметаллы)",
         starts("BRAO8A")),
    separator(-99),
    item(-105, "?ЛПУАКТЫАКТЫОВВОДЕВЭКСПЛУАТАЦИЮ", -99, "Акты о вводе в эксплуатацию", starts("BRAKT")),
    separator(-99),
    item(-106, "?ЛПУАКТЫСПРАВКАОСПИСАНИИ", -99, "Справка о списании", starts("BRAKTS")),
    separator(-99),
    item(-107, "?ЛПУАКТЫITEM155", -99, "Фамилии и должности", starts("BRAOD")),

    namedSeparator(-108, "?XX4", -89, Hidden),
    item(-109, "?ROL62", -89, "Расходные материалы, накладные", starts("TRLPU155"), Hidden),
    separator(-89),

    menu(-110, "?ROL55", -89, "Данные для передачи в РЕГИОН"),
    item(-111, "?ROL6", -110, "Выгрузить данные для РЕГИОНА за период", asksStartsService("KVARTAL")),
    separator(-110),
    item(-112, "?RO211", -110, "Выгрузить все данные для ЦЕНТРА", asksStartsService("ALL")),
    item(-113, "?ROL7", -110, "Отправить по электронной почте", asksFrameService("MAILDISK"), Hidden),
    separator(-89),

    menu(-114, "?ЛПУЗАГРУЗИТЬРЕГИОН", -89, "Загрузить данные из РЕГИОНА"),
    item(-115, "?ЛПУЗАГРУЗИТЬРЕГИОНITEM137", -114, "Дополнить", asksFrameService("LOADREG"), Shown,
         LoadRegStatus),

    menu(-116, "?SERVIC", 0, "Cервис  ", Shown, Disabled), // the first letter is the Latin C
    item(-117, "?CALCUL", -116, "Калькулятор", starts("Calculator")),
    separator(-116),
    item(-118, "?AS0", -116, "Смотреть протокол в ТЕМР", frameService("VIEW")),
    separator(-116),
    item(-119, "?ORFO", -116, "Проверка орфографии поля", special(CommandKind::SpellCheck)),

    menu(-120, "?EDITMENU", 0, "Буфер обмена  ", Shown, Disabled),
    standard(-121, "?CUT", -120, "&Вырезать", A::Cut, "Перенести фрагмент на Windows Clipboard"),
    standard(-122, "?COPY", -120, "&Копировать", A::Copy, "Копировать фрагмент на Windows Clipboard"),
    standard(-123, "?PASTE", -120, "&Вставить", A::Paste, "Вставить содержимое Windows Clipboard"),

    menu(-124, "?WIND", 0, "Окна  ", Shown, Disabled, "Переупорядочивание окон и пиктограмм"),
    standard(-125, "?TILE", -124, "&Мозаика", A::Tile, "Показать все открытые окна"),
    standard(-126, "?CASCADE", -124, "&Каскадировать", A::Cascade, "Каскадировать все открытые окна"),
    standard(-127, "?ARRANGE", -124, "&Выстроить значки", A::ArrangeIcons, "Расставить пиктограммы"),

    menu(-128, "?HLP", 0, "Справки  ", Shown, Disabled),
    item(-129, "?HL", -128, "Описание", special(CommandKind::Help)),
    separator(-128),
    item(-130, "?СПРАВКИДОКУМЕНТАЦИя", -128, "Документация", special(CommandKind::Documentation)),
    separator(-128),
    item(-131, "?AB", -128, "О программе", frameService("ABOUT")),
});

// Index of each field number in the layout, built once at compile time.
constexpr auto NumberIndex = [] {
    // One slot more than there are named entries, so that the negated number is the index itself:
    // -131 uses slot 131 and slot 0 stays unused.
    std::array<int, MenuEntryCount + 1> index{};
    for (std::size_t i = 0; i < Layout.size(); ++i) {
        // Unnamed separators all share number 0 and would overwrite one another in slot 0.
        if (Layout[i].number != 0) {
            // Position and number drift apart with each unnamed separator. "?TREE" is -5 at
            // position 5, but a separator follows it, so "?GLO:YESEDIT", number -6, is at position
            // 7 and index[6] becomes 7.
            index[static_cast<std::size_t>(-Layout[i].number)] = static_cast<int>(i);
        }
    }
    return index;
}();

// Proves at compile time what the lookup relies on: the named rows carry -1, -2 and so on in row
// order, and there are exactly MenuEntryCount of them.
constexpr bool layoutIsComplete()
{
    int named = 0;
    int expected = -1;
    for (const MenuEntry& e : Layout) {
        if (e.number == 0) {
            // A row with number 0 has to be a plain separator. A menu or item left without a
            // number fails here, since nothing could address it.
            if (e.name != nullptr || e.kind != K::Separator) {
                return false;
            }
            continue;
        }
        // The comparison uses expected before it is lowered. After -5 the next named row has to be
        // -6, so a repeated -5 and a skip to -7 both fail.
        if (e.number != expected-- || e.name == nullptr) {
            return false;
        }
        ++named;
    }
    // The loop alone would accept a table that stops early, say at -130, or runs on to -132; the
    // count rejects both.
    return named == MenuEntryCount;
}
// If a number were missing, its slot in NumberIndex would keep 0 and menuEntry would answer with
// the first row, "?FILEMENU".
static_assert(layoutIsComplete(), "menu entries must be numbered -1..-131 in layout order");

} // namespace

// The table has static storage, so the span and pointers to its rows stay valid for the whole run.
std::span<const MenuEntry> menuLayout()
{
    return Layout;
}

// Constant-time lookup through NumberIndex. The result points into the table itself and is not
// owned by the caller.
const MenuEntry* menuEntry(int number)
{
    // Parent 0, the menu bar, gives nullptr, and callers that climb from entry to parent stop on
    // it. The test also has to come before the negation below, which turns the number into an
    // array index.
    if (number >= 0 || number < -MenuEntryCount) {
        return nullptr;
    }
    return &Layout[static_cast<std::size_t>(NumberIndex[static_cast<std::size_t>(-number)])];
}

// Searches the rows from the top and returns the first match, so names have to be unique. The
// comparison is exact, byte for byte: "?N1С" ends in a Cyrillic letter, and the same name typed
// with a Latin C gives 0.
int menuNumber(std::string_view name)
{
    for (const MenuEntry& e : Layout) {
        // The null test comes first because unnamed separators have no name, and a string_view
        // cannot be compared with a null pointer.
        if (e.name != nullptr && name == e.name) {
            return e.number;
        }
    }
    // No named row has number 0, so it can stand for "unknown"; menuEntry turns it into nullptr.
    return 0;
}

} // namespace shell
