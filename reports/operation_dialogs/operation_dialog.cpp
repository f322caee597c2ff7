// The operation dialog "Операция": the parts of an operation line's text (keys or order fields with
// their start values, filters, totals and the browse settings), arranged by the operation and the
// kind of its handle.
#include "reports/operation_dialogs/dialog_support.h"
#include "reports/operation_dialogs/operation_dialogs.h"
#include "reports/operation_dialogs/operation_text.h"

#include "library/dialogs/job_state.h"
#include "library/forms/described_window.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

namespace reports {

namespace {

using lib::FieldKind;
using namespace opdlg;

// Shows one operation line as a window and turns the edited parts back into text.
// OperationDialog() sends SQL operations straight to an editor; for others it builds
// OperationDialogWindow, which parses the text into op_, hides what the operation and handle do
// not use, and ties the controls to op_ and to current_, a working copy of the selected entry.
// Handlers change op_ and redraw through showEntries() and showBrowse(). OK writes op_ out as
// text, while leaving in another way returns the text that was given.
const std::vector<std::string> BrowseKinds = {"UpDate", "UpDate+Select", "Select",     "UpDate+Mark",
                                              "Mark",   "Up+Mark+NoInv", "Mark+NoInv", "Yes/No"};
const std::vector<std::string> Placements = {"Default", "Center", "Fixed"};
// The letters stand in the order of Placements: choice 2, Center, is stored as C, and choice 0 as
// an empty text.
constexpr std::string_view PlacementCodes = "DCF";

lib::FormField entry(const char* prompt, const char* name, const char* picture, const char* group,
                     bool beside = false)
{
    return {.prompt = prompt, .picture = picture, .name = name, .beside = beside, .group = group};
}

lib::FormField button(const char* caption, const char* name, const char* group, bool beside = true)
{
    return {.prompt = caption, .kind = FieldKind::Button, .name = name, .beside = beside, .group = group};
}

lib::FormField check(const char* caption, const char* name, const char* group, bool beside = false)
{
    return {.prompt = caption, .kind = FieldKind::Check, .name = name, .beside = beside, .group = group};
}

// The total fields of an entry (prefix "?") or of the grand total (prefix "?BCE").
void addTotalFields(std::vector<lib::FormField>& f, const char* group, bool grand)
{
    // The names are composed, so a search for the full name does not find them here: ITOGO gives
    // ?ITOGO with the button ?BITOGO, or ?BCEITOGO with ?BBCEITOGO for the grand total. bind() and
    // actions() look the controls up by these names.
    const std::string own = grand ? "BCE" : "";
    const auto n = [&](const char* name) { return "?" + own + name; };
    const auto b = [&](const char* name) { return "?B" + own + name; };
    const char* g = group;
    f.push_back({.prompt = "колонке:", .picture = "@n2", .name = n("NUMCOL"), .group = g});
    f.push_back({.prompt = "Не показывать  в SUBTOTAL TOTAL",
                 .kind = FieldKind::Check,
                 .name = n("NOTOT"),
                 .beside = true,
                 .group = g});
    f.push_back(
        {.prompt = "Скрыть", .kind = FieldKind::Check, .name = n("NOTOTHIDE"), .beside = true, .group = g});
    f.push_back(
        {.prompt = grand ? "ВСЕГО:" : "Итого по:", .picture = "@S100", .name = n("ITOGO"), .group = g});
    f.push_back({.prompt = "EDIT  FORMULA",
                 .kind = FieldKind::Button,
                 .name = b("ITOGO"),
                 .beside = true,
                 .group = g});
    f.push_back({.prompt = "Условие запрета", .picture = "@S250", .name = n("EXPITOGO"), .group = g});
    f.push_back({.prompt = "EDIT  FORMULA",
                 .kind = FieldKind::Button,
                 .name = b("EXPITOGO"),
                 .beside = true,
                 .group = g});
}

// An SQL handle's list names its column "Поле/формула".
lib::WindowDescription operationWindow(bool sqlHandle)
{
    // Describes the controls for all operations at once; arrange() later hides or disables those
    // that do not apply. The other methods reach controls by these names, so a rename must be made
    // there too.
    lib::WindowDescription d;
    d.title = "Операция";
    auto& f = d.fields;
    f.push_back({.prompt = "SQL-формула:", .kind = FieldKind::Text, .name = "?SQLF"});
    f.push_back(
        {.kind = FieldKind::List, .name = "?NAMES", .group = "?Fields", .columns = {"Имя", "Описание"}});
    f.push_back(button("ADD  NEW  FIELD", "?ADDFIELD", "?Fields", false));
    f.push_back(button("ADD  NEW  FORMULA", "?ADDFORMULA", "?Fields"));
    // showEntries() fills these three columns with GRUP, ASC and FFORMULA in this order.
    f.push_back({.kind = FieldKind::List,
                 .name = "?ENTRIES",
                 .group = "?Fields",
                 .columns = {"Group", "+/-", sqlHandle ? "Поле/формула" : "Поле"}});
    f.push_back(entry("Group", "?GRUP", "@S1", "?Fields"));
    f.push_back(button("Sort +/-", "?SORT", "?Fields"));
    f.push_back(button("Вверх", "?UP", "?Fields"));
    f.push_back(button("Вниз", "?DOWN", "?Fields"));
    f.push_back(button("Удалить", "?DELETE", "?Fields"));
    f.push_back(button("Edit", "?EDIT", "?Fields"));
    addTotalFields(f, "?Totals", false);
    addTotalFields(f, "?Total", true);
    f.push_back(entry("ИЛИ поля ключа  и их начальные значения:", "?FILTER", "@S255", "?Filters"));
    f.push_back(button("...", "?BFILTER", "?Filters"));
    f.push_back(entry("Поиск в Browse:", "?BRSEARCH", "@S255", "?Filters"));
    f.push_back(button("...", "?BBRSEARCH", "?Filters"));
    f.push_back(entry("Фильтр после LookUp:", "?LOOKFLT", "@S255", "?Filters"));
    f.push_back(button("...", "?BLOOKFLT", "?Filters"));
    f.push_back(entry("Условие выхода из SELECTa:", "?EXITCOND", "@S255", "?Filters"));
    f.push_back(button("...", "?BEXITCOND", "?Filters"));
    f.push_back({.prompt = "Browse",
                 .kind = FieldKind::Option,
                 .name = "?VID",
                 .group = "?Browse",
                 .choices = BrowseKinds});
    f.push_back(entry("Строк:", "?ROWMAX", "@n4", "?Browse"));
    f.push_back(entry("Символов:", "?COLMAX", "@n4", "?Browse", true));
    f.push_back({.prompt = "X",
                 .kind = FieldKind::Option,
                 .name = "?XDCF",
                 .group = "?Browse",
                 .choices = Placements});
    f.push_back(entry("X:", "?XFIX", "@n4", "?Browse", true));
    f.push_back({.prompt = "Y",
                 .kind = FieldKind::Option,
                 .name = "?YDCF",
                 .beside = true,
                 .group = "?Browse",
                 .choices = Placements});
    f.push_back(entry("Y:", "?YFIX", "@n4", "?Browse", true));
    f.push_back(check("Fonf BOLD", "?BLD", "?Browse"));
    f.push_back(check("Нет локатора", "?NOLC", "?Browse", true));
    f.push_back(entry("UpDateProc:", "?UPDID", "@S20", "?Browse"));
    f.push_back(button("Текст", "?FG", "?Browse", false));
    f.push_back(button("Фон", "?BG", "?Browse"));
    f.push_back(button("Текст выбора", "?SFG", "?Browse"));
    f.push_back(button("Фон выбора", "?SBG", "?Browse"));
    f.push_back({.prompt = "OK", .kind = FieldKind::Button, .name = "?OK"});
    f.push_back({.prompt = "Отменить", .kind = FieldKind::Button, .name = "?CANCEL", .beside = true});
    d.groups = {{.name = "?Fields", .caption = "FIELD OR FORMULA"},
                {.name = "?Totals", .caption = "Итого"},
                {.name = "?Total", .caption = "ВСЕГО"},
                {.name = "?Filters"},
                {.name = "?Browse", .caption = "Browse"}};
    return d;
}

// substr() clamps to the length of the text, so a handle shorter than the prefix compares unequal
// instead of failing.
bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Holds the state of one dialog run. Rows in the lists are numbered from 1, with 0 for no
// selection, so the methods check the row and subtract 1 before they index a vector. The handlers
// capture this and pointers to members, so the object must stay in place while its window exists.
class OperationDialogWindow {
public:
    OperationDialogWindow(std::string_view prog, std::string_view title)
        : given_(prog), op_(readOperation(prog)), oper_(lib::upperText(op_.OPER)),
          handle_(lib::upperText(op_.NAME)), w_(operationWindow(startsWith(handle_, "_S")))
    {
        // arrange() goes first so that the browse defaults are already in op_ when bind() ties the
        // controls to them.
        win().setTitle(op_.NAME + " - " + std::string(rt::clip(title)));
        arrange();
        bind();
        actions();
    }

    // Fills the lists and settings before the window runs. result_ starts as the given text and is
    // replaced by the ?OK handler, so cancelling returns the input unchanged and not a rewritten
    // equivalent.
    std::string run()
    {
        showEntries();
        showBrowse();
        w_.run();
        return result_;
    }

private:
    rt::Window& win() { return w_.window(); }
    int ctl(std::string_view name) { return w_.control(name); }
    bool browse() const { return oper_ == "BROWSE"; }
    bool sqlHandle() const { return startsWith(handle_, "_S"); }

    void hide(std::initializer_list<const char*> names)
    {
        // A prompt is a separate control named after its field, such as ?EXITCOND:PROMPT, and
        // would stay on screen by itself. Controls without a prompt give number 0 and are passed
        // over.
        for (const char* n : names) {
            win().hide(ctl(n));
            if (const int prompt = win().controlNumber(std::string(n) + ":PROMPT"))
                win().hide(prompt);
        }
    }
    void disable(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            win().disable(ctl(n));
    }

    // The operation decides first: BROWSE, then LOOKUP and GET, each with an early return. For
    // other operations the prefix of the handle decides which parts are hidden and which are shown
    // but disabled.
    void arrange()
    {
        if (browse()) {
            BrowseSettings& s = op_.settings;
            // Only empty settings get a default. The defaults go into op_ itself, so OK writes
            // them out even if the user touched none of them.
            for (auto [field, value] :
                 {std::pair{&s.ROWMAX, "10"}, {&s.COLMAX, "55"}, {&s.XDCF, "C"}, {&s.YDCF, "F"}})
                if (field->empty())
                    *field = value;
            hide({"?SQLF", "?Totals", "?Total", "?EXITCOND", "?BEXITCOND"});
            return;
        }
        hide({"?Browse"});
        if (oper_ == "LOOKUP" || oper_ == "GET") {
            hide({"?SQLF", "?Totals", "?Total"});
            if (startsWith(handle_, "_M"))
                hide({"?ADDFORMULA", "?SORT"});
            return;
        }
        if (startsWith(handle_, "_B")) {
            hide({"?Fields", "?Totals", "?FILTER", "?BFILTER", "?SQLF"});
        } else if (startsWith(handle_, "_M")) {
            hide({"?ADDFORMULA"});
            disable({"?SQLF"});
        } else if (sqlHandle()) {
            hide({"?SORT"});
            // The filters are written in the statement; their button opens the SQL dialog.
            disable(
                {"?FILTER", "?BRSEARCH", "?BBRSEARCH", "?LOOKFLT", "?BLOOKFLT", "?EXITCOND", "?BEXITCOND"});
        } else if (startsWith(handle_, "_E")) {
            // An _E handle keeps ?SQLF enabled under another prompt, so op_.SQLF carries the sheet
            // name or number typed there.
            win().setText(win().controlNumber("?SQLF:PROMPT"), "Имя\\num ЛИСТА:");
            hide({"?Filters"});
        } else {
            disable({"?SQLF"});
        }
    }

    void bind()
    {
        // Where a control has a picture, the width given here is one more than the picture's:
        // @S255 goes with 256, @n2 with 3. Change both together.
        w_.bind("?SQLF", op_.SQLF, 6001);
        w_.bind("?FILTER", op_.FILTER, 256);
        w_.bind("?BRSEARCH", op_.BRSEARCH, 256);
        w_.bind("?LOOKFLT", op_.LOOKFLT, 256);
        w_.bind("?EXITCOND", op_.EXITCOND, 256);
        w_.bind("?BCENUMCOL", op_.BCE.NUMCOL, 3);
        w_.bind("?BCEITOGO", op_.BCE.ITOGO, 101);
        w_.bind("?BCEEXPITOGO", op_.BCE.EXPITOGO, 251);
        // The entry controls are tied to current_ and not to an element of op_.entries, because
        // adding, deleting and moving entries would leave such a tie on a moved or destroyed
        // element. takeCurrent() and showCurrent() copy between the two.
        w_.bind("?GRUP", current_.GRUP, 2);
        w_.bind("?NUMCOL", current_.GRIT.NUMCOL, 3);
        w_.bind("?ITOGO", current_.GRIT.ITOGO, 101);
        w_.bind("?EXPITOGO", current_.GRIT.EXPITOGO, 251);
        BrowseSettings& s = op_.settings;
        w_.bind("?ROWMAX", s.ROWMAX, 5);
        w_.bind("?COLMAX", s.COLMAX, 5);
        w_.bind("?XFIX", s.XFIX, 5);
        w_.bind("?YFIX", s.YFIX, 5);
        w_.bind("?UPDID", s.UPDID, 21);
        // Check boxes are not bound like the entries: their handlers store 1 or an empty text, and
        // showChecks() sets the boxes from the fields. One handler serves them all, so it both
        // copies the entry's flags back and redraws the browse part, where BLD changes the font.
        std::vector<std::pair<const char*, std::string*>> checks = {{"?BCENOTOT", &op_.BCE.NOTOT},
                                                                    {"?BCENOTOTHIDE", &op_.BCE.NOTOTHIDE},
                                                                    {"?BLD", &s.BLD},
                                                                    {"?NOLC", &s.NOLC},
                                                                    {"?NOTOT", &current_.GRIT.NOTOT},
                                                                    {"?NOTOTHIDE", &current_.GRIT.NOTOTHIDE}};
        // name and field are captured by value because the handlers run long after this loop. The
        // list itself moves to checks_ afterwards for showChecks().
        for (auto [name, field] : checks)
            w_.on(name, [this, name, field] {
                *field = win().value(ctl(name)) == "1" ? "1" : "";
                takeCurrent();
                showBrowse();
            });
        checks_ = std::move(checks);
    }

    // The entry's own fields go back into the selected entry as they change.
    void takeCurrent()
    {
        const int row = win().choice(ctl("?ENTRIES"));
        if (row < 1 || std::size_t(row) > op_.entries.size())
            return;
        // Only the group and the totals are copied back; ASC and FFORMULA are changed directly in
        // op_.entries by the sort button and editEntry().
        FieldEntry& e = op_.entries[std::size_t(row) - 1];
        e.GRUP = current_.GRUP;
        e.GRIT = current_.GRIT;
        showEntries(row);
    }

    // Loads the selected entry into current_, or an empty entry when no row is selected, so the
    // total fields go blank. Anything in current_ that takeCurrent() has not yet copied back is
    // overwritten.
    void showCurrent()
    {
        const int row = win().choice(ctl("?ENTRIES"));
        current_ = row >= 1 && std::size_t(row) <= op_.entries.size() ? op_.entries[std::size_t(row) - 1]
                                                                      : FieldEntry{};
        w_.display();
        showChecks();
    }

    void showChecks()
    {
        for (auto [name, field] : checks_)
            win().setValue(ctl(name), field->empty() || *field == "0" ? "0" : "1");
    }

    // Rebuilds the list and selects row current, with 0 asking for no particular row. A row past
    // the end falls back to the last one: after deleting row 3 of 3, row 2 is selected. It ends in
    // showCurrent(), so current_ is reloaded as well.
    void showEntries(int current = 0)
    {
        std::vector<std::vector<std::string>> rows;
        for (const FieldEntry& e : op_.entries)
            rows.push_back({e.GRUP, e.ASC, e.FFORMULA});
        win().setRows(ctl("?ENTRIES"), rows);
        if (current > int(rows.size()))
            current = int(rows.size());
        if (current > 0)
            win().setChoice(ctl("?ENTRIES"), current);
        showCurrent();
    }

    void showBrowse()
    {
        const BrowseSettings& s = op_.settings;
        // VID is stored from 0 while list choices start at 1: 0 selects UpDate and 7 selects
        // Yes/No. An empty or out-of-range value selects nothing.
        const int vid = s.VID.empty() ? 0 : int(lib::textNumber(s.VID)) + 1;
        win().setChoice(ctl("?VID"), vid >= 1 && vid <= 8 ? vid : 0);
        for (auto [option, fixed, code] :
             {std::tuple{"?XDCF", "?XFIX", s.XDCF}, {"?YDCF", "?YFIX", s.YDCF}}) {
            // C is found at position 1 and becomes choice 2. The coordinate field beside it is
            // enabled for F alone, as the other placements take no fixed position.
            const std::size_t at = code.empty() ? std::string::npos : PlacementCodes.find(code.front());
            win().setChoice(ctl(option), at == std::string::npos ? 0 : int(at) + 1);
            if (code == "F")
                win().enable(ctl(fixed));
            else
                win().disable(ctl(fixed));
        }
        // The two lists serve as a preview of the bold setting.
        rt::Font bold;
        bold.style = s.BLD.empty() ? rt::fontStyle::Regular : rt::fontStyle::Bold;
        win().setFont(ctl("?NAMES"), bold);
        win().setFont(ctl("?ENTRIES"), bold);
        w_.display();
        showChecks();
    }

    void fillNames()
    {
        // names_ is kept in the same order as the rows, because addField() uses the selected row
        // as an index into it.
        names_ = handleNames(op_.NAME);
        std::vector<std::vector<std::string>> rows;
        for (const HandleName& n : names_)
            rows.push_back({n.name, n.description});
        win().setRows(ctl("?NAMES"), rows);
    }

    // Ignores blank text, so an editor left without input adds nothing, and ignores additions once
    // MaxEntries is reached. The new entry becomes the selected one.
    void addEntry(std::string_view typed)
    {
        if (op_.entries.size() >= MaxEntries || rt::clip(typed).empty())
            return;
        op_.entries.push_back(newEntry(typed));
        showEntries(int(op_.entries.size()));
    }

    // A name without components is a plain field and is added as one entry. A key is expanded into
    // its fields; for BROWSE these replace the entries already there, while other operations
    // append them. With three entries present, a key of two fields leaves two for BROWSE and five
    // otherwise.
    void addField()
    {
        const int row = win().choice(ctl("?NAMES"));
        if (row < 1 || std::size_t(row) > names_.size())
            return;
        const HandleName& n = names_[std::size_t(row) - 1];
        if (n.components.empty()) {
            addEntry(n.name);
            return;
        }
        if (browse())
            op_.entries.clear();
        for (const std::string& c : n.components)
            addEntry(c);
        showEntries(int(op_.entries.size()));
    }

    std::pair<const char*, const char*> formulaMode() const
    {
        return startsWith(handle_, "_SQL") ? std::pair{"FORMULA", "Формула группы"}
                                           : std::pair{"EQU", "Группа и начальное значение ключа"};
    }

    void addFormula()
    {
        if (op_.entries.size() >= MaxEntries)
            return;
        const auto [mode, caption] = formulaMode();
        // firstItem() is needed here because editFormula() cuts the answer itself only on its
        // Feditor path and in FORMULA mode, while formulaMode() may ask for EQU.
        addEntry(firstItem(editFormula(mode, caption, "", op_.NAME)));
    }

    void editEntry()
    {
        const int row = win().choice(ctl("?ENTRIES"));
        if (row < 1 || std::size_t(row) > op_.entries.size() || op_.entries.size() >= MaxEntries)
            return;
        FieldEntry& e = op_.entries[std::size_t(row) - 1];
        const auto [mode, caption] = formulaMode();
        const std::string edited = firstItem(editFormula(mode, caption, e.FFORMULA, op_.NAME));
        // A blank answer keeps the entry as it was. The check also guarantees that
        // trimLeft(edited) has a first character for the sign test below.
        if (rt::clip(edited).empty())
            return;
        const FieldEntry typed = newEntry(edited);
        e.FFORMULA = typed.FFORMULA;
        // The editor was given the formula without its sign, so an answer without one must not
        // reset the direction. Only a typed + or - replaces ASC.
        if (lib::trimLeft(edited).front() == '+' || lib::trimLeft(edited).front() == '-')
            e.ASC = typed.ASC;
        showEntries(row);
    }

    // by is -1 for up and 1 for down. The bounds make a move past either end do nothing, and
    // BROWSE entries cannot be reordered. The selection follows the moved entry, so repeated
    // clicks carry it further.
    void moveEntry(int by)
    {
        const int row = win().choice(ctl("?ENTRIES"));
        const int to = row + by;
        if (browse() || row < 1 || to < 1 || to > int(op_.entries.size()))
            return;
        std::swap(op_.entries[std::size_t(row) - 1], op_.entries[std::size_t(to) - 1]);
        showEntries(to);
    }

    // For BROWSE the entries go as a whole, whichever row is selected; otherwise just the selected
    // one is erased. showEntries() brings the old row number back into range.
    void deleteEntry()
    {
        const int row = win().choice(ctl("?ENTRIES"));
        if (browse())
            op_.entries.clear();
        else if (row >= 1 && std::size_t(row) <= op_.entries.size())
            op_.entries.erase(op_.entries.begin() + row - 1);
        showEntries(row);
    }

    // Edits one text field through the formula editor and cuts the answer to width characters,
    // matching the picture of its control. takeCurrent() must follow the assignment at once: when
    // field belongs to current_, a reload from the entry would otherwise bring the old text back.
    void editInto(std::string& field, std::size_t width, const char* mode, const char* caption)
    {
        field = rt::firstChars(rt::clip(editFormula(mode, caption, field, op_.NAME)), width);
        takeCurrent();
        w_.display();
    }

    // Colours are kept as decimal text, with an empty text opening the dialog on the default
    // colour. A negative answer leaves the setting alone.
    void colour(std::string& field)
    {
        const int chosen = rt::colourDialog(field.empty() ? rt::DefaultColour : int(lib::textNumber(field)));
        if (chosen >= 0)
            field = std::to_string(chosen);
    }

    void actions()
    {
        fillNames();
        w_.on("?NAMES", [this] { addField(); });
        w_.on("?ADDFIELD", [this] { addField(); });
        w_.on("?ADDFORMULA", [this] { addFormula(); });
        // Two events of the same list: a changed selection loads the entry into the fields, while
        // the list's own action opens the formula editor.
        w_.onSelection("?ENTRIES", [this] { showCurrent(); });
        w_.on("?ENTRIES", [this] { editEntry(); });
        w_.on("?EDIT", [this] { editEntry(); });
        w_.on("?SORT", [this] {
            const int row = win().choice(ctl("?ENTRIES"));
            if (row >= 1 && std::size_t(row) <= op_.entries.size()) {
                std::string& asc = op_.entries[std::size_t(row) - 1].ASC;
                // Everything but a minus turns into a minus, so an entry with no direction yet
                // becomes descending on the first click.
                asc = asc == "-" ? "+" : "-";
                showEntries(row);
            }
        });
        w_.on("?UP", [this] { moveEntry(-1); });
        w_.on("?DOWN", [this] { moveEntry(1); });
        w_.on("?DELETE", [this] { deleteEntry(); });
        for (const char* name : {"?GRUP", "?NUMCOL", "?ITOGO", "?EXPITOGO"})
            w_.on(name, [this] { takeCurrent(); });
        w_.on("?BITOGO", [this] { editInto(current_.GRIT.ITOGO, 100, "FORMULA", "Итого:"); });
        w_.on("?BEXPITOGO", [this] { editInto(current_.GRIT.EXPITOGO, 250, "EQU", "Условие:"); });
        w_.on("?BBCEITOGO", [this] { editInto(op_.BCE.ITOGO, 100, "FORMULA", "Всего:"); });
        w_.on("?BBCEEXPITOGO", [this] { editInto(op_.BCE.EXPITOGO, 250, "EQU", "Условие:"); });
        w_.on("?BFILTER", [this] { editFilter(); });
        w_.on("?BLOOKFLT", [this] { editInto(op_.LOOKFLT, 255, "FORMULA", "Фильтр после LOOKUP"); });
        w_.on("?BEXITCOND", [this] { editInto(op_.EXITCOND, 255, "FORMULA", "Условие останова"); });
        w_.on("?BBRSEARCH", [this] { editInto(op_.BRSEARCH, 255, "PROP", "Поиск для BROWSE"); });
        w_.on("?VID", [this] {
            const int c = win().choice(ctl("?VID"));
            // The reverse of showBrowse(): choice 1 is stored as 0, and no choice as an empty
            // text.
            op_.settings.VID = c >= 1 ? std::to_string(c - 1) : std::string();
        });
        for (auto [option, field] : {std::pair{"?XDCF", &op_.settings.XDCF}, {"?YDCF", &op_.settings.YDCF}})
            w_.on(option, [this, option, field] {
                const int c = win().choice(ctl(option));
                *field = c >= 1 ? std::string(1, PlacementCodes[std::size_t(c) - 1]) : std::string();
                // Redrawing enables or disables the coordinate field to suit the new placement.
                showBrowse();
            });
        for (auto [name, field] : {std::pair{"?FG", &op_.settings.FG},
                                   {"?BG", &op_.settings.BG},
                                   {"?SFG", &op_.settings.SFG},
                                   {"?SBG", &op_.settings.SBG}})
            w_.on(name, [this, field] { colour(*field); });
        // The one place where result_ changes; it must be set before the window closes, as run()
        // returns it afterwards.
        w_.on("?OK", [this] {
            result_ = writeOperation(op_);
            w_.close();
        });
        w_.on("?CANCEL", [this] { w_.close(); });
    }

    // For an SQL handle the button edits the whole statement instead of a filter, which also makes
    // it reachable where arrange() hides ?SQLF, as for BROWSE and LOOKUP. Other handles get a
    // condition cut to the 255 characters of ?FILTER.
    void editFilter()
    {
        if (sqlHandle())
            op_.SQLF = SqlDialog(op_.OPER, op_.NAME, op_.SQLF, "Запрос");
        else
            op_.FILTER =
                rt::firstChars(rt::clip(editFormula("EQU", "Фильтр поиска", op_.FILTER, op_.NAME)), 255);
        w_.display();
    }

    // Members are initialised in the order declared here, not in the order of the constructor's
    // list: op_ must stand before oper_ and handle_, which are read from it, handle_ before w_,
    // and given_ before result_.
    std::string given_;
    OperationText op_;
    std::string oper_, handle_;
    lib::DescribedWindow w_;
    FieldEntry current_;
    std::vector<HandleName> names_;
    std::vector<std::pair<const char*, std::string*>> checks_;
    std::string result_ = given_;
};

} // namespace

// Compares the operation in upper case, so its spelling in the line does not matter. On the SQL
// path the text is always written anew from its parsed parts, whereas the window returns prog
// itself when cancelled.
std::string OperationDialog(std::string_view prog, std::string_view title)
{
    OperationText op = readOperation(prog);
    const std::string oper = lib::upperText(op.OPER);
    if (oper == "SQL" || oper.starts_with("SQLSTART")) {
        // An SQL operation edits its statement, or its search filter, without the window.
        if (lib::upperText(op.NAME).starts_with("_S"))
            op.SQLF = SqlDialog(op.OPER, op.NAME, op.SQLF, "Запрос");
        else
            op.FILTER =
                rt::firstChars(rt::clip(editFormula("EQU", "Фильтр поиска", op.FILTER, op.NAME)), 255);
        return writeOperation(op);
    }
    OperationDialogWindow dialog(prog, title);
    return dialog.run();
}

} // namespace reports
