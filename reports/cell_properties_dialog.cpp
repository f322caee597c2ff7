/*
 * Takes a property text from the clipboard, lets the user edit it in a window and gives it back as
 * a quoted text. The labels in Properties tie the parts together: "G_" plus a label names a field
 * of the handle, "?" plus the same label names a field of the window. EqSQG spreads the text over
 * the handle's values, the window edits those same strings, and after OK EqSQG joins them again.
 * The values belong to the formula state, not to the window, so they outlast it.
 */
#include "reports/cell_properties_dialog.h"

#include "library/dialogs/job_state.h"
#include "library/forms/described_window.h"
#include "reports/blob_functions.h"
#include "reports/field_group.h"
#include "reports/formula_state.h"
#include "reports/record_copying.h"
#include "runtime/values/text.h"

#include <array>
#include <memory>

namespace reports {
namespace {

using lib::FieldKind;

// Limits the text taken in and the text given back. The 22 widths add up to 35 characters, so even
// with the separators a fully filled text stays well below it.
constexpr std::size_t LineChars = 150;
constexpr std::string_view Separators = ";,";

// The label without its "G_" or "?" prefix, and the number of characters the value holds. A label
// changed here must be changed in description() as well.
struct CellProperty {
    const char* label;
    std::size_t width;
};

// The properties in the order of the text, with their widths.
constexpr std::array<CellProperty, 22> Properties = {
    {{"M", 1}, {"GG", 2}, {"XXX", 3}, {"YYY", 3}, {"CC", 2},  {"F", 1}, {"ZZ", 2}, {"B", 1},
     {"I", 1}, {"U", 1},  {"CF", 2},  {"H", 1},   {"V", 1},   {"W", 1}, {"P", 1},  {"T", 1},
     {"K", 1}, {"D", 2},  {"DD", 1},  {"D1", 1},  {"RRR", 3}, {"D5", 3}}};

// Counted from 0. The assertion stops the build if a property is inserted or moved before "DD",
// since the "?DD" handler would then check the wrong value.
constexpr std::size_t DecimalsField = 18;
static_assert(std::string_view(Properties[DecimalsField].label) == "DD");

// The record behind the handle G_: the properties as STRING fields "G_M", "G_GG", ...
class CellGroup final : public FieldGroup {
public:
    CellGroup()
    {
        for (std::size_t i = 0; i < Properties.size(); ++i)
            addFixed(std::string("G_") + Properties[i].label, values[i], Properties[i].width);
        clear();
    }
    void clear()
    {
        // Blank values keep their full width, as fixed-length STRING fields do, instead of
        // becoming empty strings.
        for (std::size_t i = 0; i < Properties.size(); ++i)
            values[i] = rt::fixedString("", Properties[i].width);
    }
    std::array<std::string, Properties.size()> values;
};

CellGroup& cellGroup()
{
    FormulaState& state = formulaState();
    if (!state.cellGroup)
        state.cellGroup = std::make_shared<CellGroup>();
    // The cast is unchecked, so nothing but a CellGroup may ever be put into state.cellGroup.
    return static_cast<CellGroup&>(*state.cellGroup);
}

// Sets the upper bound alone; a field that needs its own lower bound gets it afterwards, as "?RRR"
// does in description().
lib::FormField spin(const char* prompt, const char* name, const char* picture, int high, bool beside = false)
{
    return {.prompt = prompt,
            .picture = picture,
            .kind = FieldKind::Spin,
            .name = name,
            .beside = beside,
            .high = high};
}

lib::FormField check(const char* prompt, const char* name, bool beside = false)
{
    return {.prompt = prompt, .kind = FieldKind::Check, .name = name, .beside = beside};
}

lib::FormField choice(const char* prompt, const char* name, std::vector<std::string> items)
{
    return {.prompt = prompt,
            .kind = FieldKind::Choice,
            .name = name,
            .choices = std::move(items),
            .noChoice = "N/A"};
}

lib::WindowDescription description()
{
    lib::WindowDescription d;
    d.title = "Свойства ячеек EXCEL";
    // Built apart from the list because its range goes below zero; "-99" still fits the property's
    // three characters.
    lib::FormField rows = spin("Строк от текущей строки", "?RRR", "@n-3b", 999);
    rows.low = -99;
    d.fields = {
        check("Объединить ячейки", "?M"),
        spin("Сетка (1-10)", "?GG", "@n2b", 12),
        spin("Колонки [ОТ] [ ДО]", "?XXX", "@n3b", 999),
        {.picture = "@n3b", .kind = FieldKind::Spin, .name = "?YYY", .beside = true},
        spin("Цвет поля 1-bl 2-wh 6-yl (1-56)", "?CC", "@n2b", 56),
        spin("Шрифт 1-Areal 2-Cour 3-Times ", "?F", "@n1b", 3),
        spin("Размер шрифта (1-99)", "?ZZ", "@n2b", 99),
        check("Вold", "?B"),
        check("Italic", "?I", true),
        check("Underline", "?U", true),
        spin("Цвет шрифта (1-56)", "?CF", "@n2b", 56),
        choice("Горизонтальное выравнивание", "?H", {"Left", "Center", "Rigth"}),
        choice("Вертикальное выравнивание", "?V", {"Top", "Center", "Bottom"}),
        choice("Перенос по словам", "?W", {"Yes", "No"}),
        choice("Разрыв страницы", "?P", {"Перед", "После"}),
        check("Автоподбор высоты", "?T"),
        check("Это картинка", "?K", true),
        spin("Кратность высоты строки", "?D", "@n2b", 99),
        {.prompt = "0.00x после запятой", .picture = "@S1", .name = "?DD"},
        choice("Формат ячейки", "?D1", {"Общий", "Text"}),
        rows,
        spin("Ширина колонки", "?D5", "@n3b", 999),
        {.prompt = "Сброс", .kind = FieldKind::Button, .name = "?RESET"},
        {.prompt = "OK", .kind = FieldKind::Button, .name = "?OK", .beside = true},
        {.prompt = "Отменить", .kind = FieldKind::Button, .name = "?CANCEL", .beside = true},
    };
    return d;
}

// The window is the user's own doing: it reads and empties the clipboard and fills its handle
// whatever test mode the editor that opened it is in, and leaves that mode as it found it.
class TestModeOff {
public:
    TestModeOff() { lib::setTestMode(0); }
    ~TestModeOff() { lib::setTestMode(saved_); }
    TestModeOff(const TestModeOff&) = delete;
    TestModeOff& operator=(const TestModeOff&) = delete;

private:
    // Initialised before the constructor's body runs, so it holds the mode that was in force
    // before the switch to 0.
    int saved_ = lib::testMode();
};

// The dialog's result stands in apostrophes, so a text copied together with them can be read in
// again.
std::string withoutApostrophes(std::string text)
{
    std::erase(text, '\'');
    return text;
}

} // namespace

std::string CellPropertiesDialog(std::string_view text)
{
    // Declared first, so the mode is already 0 when ClipB asks RuntimeOnly, and it is restored
    // last, after the window object is gone, also when an exception leaves the function.
    TestModeOff testModeOff;
    // The fields are filled from the clipboard, not from the text argument, which serves only as
    // the result without OK. Apostrophes go before the cut, so they use up none of the 150
    // characters. The clipboard stays emptied after Cancel too.
    std::string line = rt::firstChars(withoutApostrophes(ClipB("CLEAR")), LineChars);
    CellGroup& group = cellGroup();
    // The handle still has the previous window's values; without this, properties that a shorter
    // text does not reach would keep them.
    group.clear();
    EqSQG("SG", "G_", line, Separators, "", "");

    lib::DescribedWindow w(description());
    // Binding uses the handle's own strings, so edits land in the group directly and handlers that
    // change a value must redraw the window.
    for (std::size_t i = 0; i < Properties.size(); ++i)
        w.bind(std::string("?") + Properties[i].label, group.values[i], Properties[i].width + 1);
    bool accepted = false;
    w.on("?RESET", [&] {
        group.clear();
        w.display();
    });
    // The decimals are one digit: anything else (a ";" would split the text) is not kept.
    w.on("?DD", [&] {
        std::string& dd = group.values[DecimalsField];
        // An empty string is covered too: its element 0 reads as a null character, which is no
        // digit, so the value becomes a blank.
        if (dd[0] < '0' || dd[0] > '9') {
            dd = " ";
            w.display();
        }
    });
    w.on("?OK", [&] {
        accepted = true;
        w.close();
    });
    // Leaves accepted false, the same as closing the window in another way. What was edited
    // remains in the handle; only the result ignores it.
    w.on("?CANCEL", [&] { w.close(); });
    w.run();

    line = accepted ? EqSQG("GS", "G_", "", Separators, "", "") : std::string(text);
    // The cut comes before the trailing blanks are dropped. After Cancel, a text of "1;2" and two
    // blanks comes back as '1;2' in its apostrophes.
    return "'" + std::string(rt::clip(rt::firstChars(line, LineChars))) + "'";
}

} // namespace reports
