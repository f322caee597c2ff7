// The format editor's small dialogs: the Excel cell and sheet formats and the header and footer
// entry.
#include "reports/format_editor/format_editor.h"

#include "library/forms/described_window.h"
#include "runtime/values/text.h"

#include <array>
#include <cstdlib>

namespace reports::format_editor {

namespace {

using lib::FieldKind;
using lib::FormField;

// Places a value at positions from..to (1-based) of a fixed-width text, as it is typed.
void place(std::string& text, int from, int to, std::string_view value, std::size_t width)
{
    // Padding first makes the positions exist even when the text is shorter.
    const std::string whole = rt::fixedString(text, width);
    // Joins what lies before the field, the value fitted to the field's width, and the rest.
    // Placing "7" at 4..5 stores "7 ", so an old second digit does not survive.
    text = rt::charSlice(whole, 0, std::size_t(from - 1)) +
           rt::fixedString(value, std::size_t(to - from + 1)) + rt::charSlice(whole, std::size_t(to), width);
}

// Counterpart of place: the same 1-based, inclusive positions, with trailing blanks removed, so a
// blank field reads as an empty string.
std::string slice(std::string_view text, int from, int to, std::size_t width)
{
    return std::string(rt::clip(
        rt::charSlice(rt::fixedString(text, width), std::size_t(from - 1), std::size_t(to - from + 1))));
}

// ---- Cell formats

enum class PartKind { Number, Switch, Decimals };
// from and to are 1-based, inclusive positions within one 30-character cell format. kind decides
// both which control is shown and how its text is written back on OK.
struct CellPart {
    const char* caption;
    const char* name;
    int from, to;
    PartKind kind;
};
// The rows are in the dialog's order, not in that of the positions. Together they cover 1 to 27
// without overlap, and a new part must not break that.
constexpr std::array<CellPart, 20> CellParts = {{
    {"0.00x после запятой", "?DD", 26, 26, PartKind::Decimals},
    {"Цвет шрифта (1-56)", "?CF", 16, 17, PartKind::Number},
    {"Перенос по словам", "?W", 20, 20, PartKind::Number},
    {"Вертикальное выравнивание", "?V", 19, 19, PartKind::Number},
    {"Формат ячейки", "?D1", 27, 27, PartKind::Number},
    {"Кратность высоты строки", "?D", 24, 25, PartKind::Number},
    {"Автоподбор высоты", "?T", 22, 22, PartKind::Switch},
    {"Вold", "?B", 13, 13, PartKind::Switch},
    {"Italic", "?I", 14, 14, PartKind::Switch},
    {"Underline", "?U", 15, 15, PartKind::Switch},
    {"Размер шрифта (1-99)", "?ZZ", 11, 12, PartKind::Number},
    {"Шрифт 1-Areal 2-Cour 3-Times ", "?F", 10, 10, PartKind::Number},
    {"Цвет поля 1-bl 2-wh 6-yl (1-56)", "?CC", 8, 9, PartKind::Number},
    {"Колонки [ОТ] [ ДО]", "?XX", 4, 5, PartKind::Number},
    {"", "?YY", 6, 7, PartKind::Number},
    {"Объединить ячейки", "?M", 1, 1, PartKind::Switch},
    {"Горизонтальное выравнивание", "?H", 18, 18, PartKind::Number},
    {"Сетка (1-10)", "?GG", 2, 3, PartKind::Number},
    {"Это картинка", "?K", 23, 23, PartKind::Switch},
    {"Разрыв страницы", "?P", 21, 21, PartKind::Number},
}};

constexpr std::array<const char*, 3> CellTitles = {" для строк таблицы", " для Subtotal таблицы",
                                                   " для Total таблицы"};

// Builds a fresh vector on each call, so the dialogs can move the fields out of it.
std::vector<FormField> buttons()
{
    return {{.prompt = "OK", .kind = FieldKind::Button, .name = "?OK"},
            {.prompt = "Отменить", .kind = FieldKind::Button, .name = "?CANCEL", .beside = true}};
}

// The value holds three formats of 30 characters side by side and which (1 to 3) picks the one to
// edit. The result is again the whole value, with the other two formats unchanged.
std::string cellDialog(int which, std::string_view value)
{
    lib::WindowDescription d;
    d.title = std::string("Свойства ячеек EXCEL") + CellTitles[std::size_t(which - 1)];
    for (const CellPart& p : CellParts) {
        // Switches become check boxes, the rest text fields as wide as their positions. A part
        // without a caption, "?YY", goes beside the one before it, so both column bounds share a
        // row.
        if (p.kind == PartKind::Switch)
            d.fields.push_back({.prompt = p.caption, .kind = FieldKind::Check, .name = p.name});
        else
            d.fields.push_back({.prompt = p.caption,
                                .picture = "@S" + std::to_string(p.to - p.from + 1),
                                .name = p.name,
                                .beside = *p.caption == '\0'});
    }
    d.fields.push_back({.prompt = "Формат:", .picture = "@S30", .name = "?WHOLE", .readOnly = true});
    d.fields.push_back({.prompt = "Сброс", .kind = FieldKind::Button, .name = "?RESET"});
    for (FormField& f : buttons())
        d.fields.push_back(std::move(f));

    // For which = 2 the slice starts at offset 30 and takes characters 31 to 60.
    std::string whole = rt::fixedString(value, 90);
    std::string format = rt::charSlice(whole, std::size_t(which - 1) * 30, 30);
    std::array<std::string, CellParts.size()> parts;
    // Shared by the opening and the reset, so the controls are filled the same way in both.
    auto load = [&] {
        for (std::size_t i = 0; i < CellParts.size(); ++i)
            parts[i] = slice(format, CellParts[i].from, CellParts[i].to, 30);
    };
    load();
    // Shows the format as last loaded: it changes on reset but not while parts are typed.
    std::string shown = format;
    // Declared after the strings it is bound to, so it is destroyed before them.
    lib::DescribedWindow w(d);
    // One more than the part's width: positions 16..17 give 3.
    for (std::size_t i = 0; i < CellParts.size(); ++i)
        w.bind(CellParts[i].name, parts[i], std::size_t(CellParts[i].to - CellParts[i].from + 2));
    w.bind("?WHOLE", shown, 31);
    // Blanks the dialog's fields alone. The value itself changes if OK follows, and Cancel still
    // returns the old one.
    w.on("?RESET", [&] {
        format.assign(30, ' ');
        shown = format;
        load();
        w.display();
    });
    bool accepted = false;
    w.on("?OK", [&] {
        // Starts from blanks and not from the old format, so what stood at positions 28 to 30,
        // which no part covers, is dropped.
        jobs::CellFormat f{std::string(30, ' ')};
        for (std::size_t i = 0; i < CellParts.size(); ++i) {
            const CellPart& p = CellParts[i];
            const std::string v(rt::clip(parts[i]));
            // Of the other two kinds, Decimals stores a typed "-" as a blank, and a switch stores
            // "1" for any non-blank text.
            if (p.kind == PartKind::Number)
                f.setPart(p.from, p.to, v);
            else if (p.kind == PartKind::Decimals)
                place(f.text, p.from, p.to, v == "-" ? "" : v, 30);
            else
                place(f.text, p.from, p.to, v.empty() ? "" : "1", 30);
        }
        // Puts the format back into its own third: for which = 3 that is positions 61 to 90.
        place(whole, (which - 1) * 30 + 1, which * 30, f.text, 90);
        accepted = true;
        w.close();
    });
    w.on("?CANCEL", [&] { w.close(); });
    w.run();
    // Without OK the caller gets its value back exactly as passed, not even trimmed.
    return accepted ? std::string(rt::clip(whole)) : std::string(value);
}

// ---- Sheet format

struct SheetSwitch {
    // at is a single 1-based position holding "1" or a blank.
    const char* caption;
    const char* name;
    int at;
};
// Positions 4..5 and 9..12 are left out because they hold the column count.
constexpr std::array<SheetSwitch, 6> SheetSwitches = {{
    {"Отладка", "?DEBUG", 6},
    {"Сетка по всей таблице", "?GRID", 1},
    {"Отменить форматирование", "?NOFORMAT", 2},
    {"Запретить автоподбор высоты ЗАГОЛОВКА", "?NOFITHEAD", 7},
    {"Запретить автоподбор высоты строк ТАБЛИЦЫ", "?NOFITROWS", 3},
    {"Запретить автоподбор высоты ОКОНЧАНИЯ", "?NOFITFOOT", 8},
}};

// Edits the 40-character sheet text in place, so positions that have no control here, 13 to 40,
// keep their content. cellDialog differs in that it rebuilds its format from blanks.
std::string sheetDialog(std::string_view value)
{
    lib::WindowDescription d;
    d.title = "Формат листа EXCEL";
    for (const SheetSwitch& s : SheetSwitches)
        d.fields.push_back({.prompt = s.caption, .kind = FieldKind::Check, .name = s.name});
    d.fields.push_back(
        {.prompt = "Количество колонок, если это форма", .picture = "@S4", .name = "?COLUMNS"});
    for (FormField& f : buttons())
        d.fields.push_back(std::move(f));

    std::string sheet = rt::fixedString(value, 40);
    std::array<std::string, SheetSwitches.size()> switches;
    for (std::size_t i = 0; i < SheetSwitches.size(); ++i)
        switches[i] = slice(sheet, SheetSwitches[i].at, SheetSwitches[i].at, 40);
    // The count has two places: 9..12 is used if it holds a positive number, otherwise 4..5.
    const std::string wide = slice(sheet, 9, 12, 40);
    std::string columns = std::atol(wide.c_str()) > 0 ? wide : slice(sheet, 4, 5, 40);

    lib::DescribedWindow w(d);
    for (std::size_t i = 0; i < SheetSwitches.size(); ++i)
        w.bind(SheetSwitches[i].name, switches[i], 2);
    w.bind("?COLUMNS", columns, 5);
    bool accepted = false;
    w.on("?OK", [&] {
        for (std::size_t i = 0; i < SheetSwitches.size(); ++i)
            place(sheet, SheetSwitches[i].at, SheetSwitches[i].at, rt::clip(switches[i]).empty() ? "" : "1",
                  40);
        // Blank or non-numeric input counts as 0, which empties both places.
        const long count = std::atol(std::string(rt::clip(columns)).c_str());
        const std::string number = count > 0 ? std::to_string(count) : "";
        // A count goes to one place and the other is blanked: 45 is stored at 4..5, 250 at 9..12.
        // Blanking is needed because 9..12 is read first, and an old 250 left there would hide the
        // 45.
        place(sheet, 4, 5, count > 0 && count < 100 ? number : "", 40);
        place(sheet, 9, 12, count >= 100 ? number : "", 40);
        accepted = true;
        w.close();
    });
    w.on("?CANCEL", [&] { w.close(); });
    w.run();
    return accepted ? std::string(rt::clip(sheet)) : std::string(value);
}

} // namespace

// Mode "1", "2" or "3" edits one of the cell formats and "9" the sheet format; any other mode
// returns the value with no dialog. A cancelled dialog returns it too, so callers can assign the
// result without a check.
std::string ExcelFormatDialog(std::string_view mode, std::string_view value)
{
    const std::string m(rt::clip(mode));
    if (m == "1" || m == "2" || m == "3")
        return cellDialog(m[0] - '0', value);
    if (m == "9")
        return sheetDialog(value);
    return std::string(value);
}

// position counts from 1; 0 or a number past the end means a new entry. The result is true when OK
// was pressed on an entry that is not blank, and headOperation relies on it to select the added
// row.
bool HeaderEntryDialog(std::size_t position, std::vector<jobs::HeadEntry>& list)
{
    const bool adding = position < 1 || position > list.size();
    // The dialog works on a copy, so Cancel leaves the list as it was. A new entry starts with
    // bold tags; an existing one brings its LCR along, which has no control here but must survive
    // the edit.
    jobs::HeadEntry entry = adding ? jobs::HeadEntry{"", "<b>", "</b>", ""} : list[position - 1];
    lib::WindowDescription d;
    d.title = "Заголовки окончания";
    d.fields = {{.prompt = "Начальный тег HTML:", .picture = "@S40", .name = "?HBEG"},
                {.prompt = "Заголовок / окончание:", .picture = "@S130", .name = "?HFBODY"},
                {.prompt = "EDIT FORMULA", .kind = FieldKind::Button, .name = "?EDITFORMULA", .beside = true},
                {.prompt = "Конечный тег HTML:", .picture = "@S10", .name = "?HEND"}};
    for (FormField& f : buttons())
        d.fields.push_back(std::move(f));
    lib::DescribedWindow w(d);
    w.bind("?HBEG", entry.HBEG, 41);
    w.bind("?HFBODY", entry.HFBODY, 131);
    w.bind("?HEND", entry.HEND, 11);
    w.on("?EDITFORMULA", [&] {
        // The formula editor is a hook that may not be set; the button then does nothing.
        if (const auto& editor = editorHooks().formulaEditor) {
            // Cut to the 130 characters the "?HFBODY" control is made for.
            entry.HFBODY = rt::firstChars(editor("EQU", "", entry.HFBODY, "Заголовок или окончание"), 130);
            w.display();
        }
    });
    bool changed = false;
    w.on("?OK", [&] {
        // All four parts are joined, so an entry with nothing but an alignment or a tag is not
        // blank.
        const bool blank = rt::clip(entry.LCR + entry.HBEG + entry.HEND + entry.HFBODY).empty();
        // OK on a blank entry closes the dialog without a change: nothing is added, and an
        // existing entry is kept as it was and not erased.
        if (!blank) {
            if (adding && list.size() < jobs::MaxHeadEntries)
                list.push_back(entry);
            else if (!adding)
                list[position - 1] = entry;
            changed = true;
        }
        w.close();
    });
    w.on("?CANCEL", [&] { w.close(); });
    w.run();
    return changed;
}

} // namespace reports::format_editor
