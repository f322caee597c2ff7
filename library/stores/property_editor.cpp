/*
 * Lets a user browse the parameters of one settings store and add, change, delete, paste or copy
 * them. PropertyList points the PROPS name variable at the store's table and runs the list window;
 * its browse calls PropertyForm for an edit, passing request and outcome through the thread's
 * REQUEST and RESPONSE. List and form share the thread's one PROPS copy, so its record buffer is
 * where data moves: show copies buffer to controls and takeFields brings them back. Values are
 * displayed through a mask, and the stored value fills in where the user left a password's mask.
 */
#include "library/stores/property_editor.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/browse/view_browse.h"
#include "library/dialogs/date_dialogs.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/secret_mask.h"
#include "library/stores/settings_store.h"
#include "library/windows/event_table.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QUuid>

#include <memory>
#include <vector>

namespace lib {
namespace {

constexpr int SystemText = 255;            // red
constexpr int SystemBackground = 8454143;  // light yellow (255, 255, 128)
constexpr int HiddenBackground = 12632256; // silver (192, 192, 192)
// Width in characters at which the formula editor gets the value and paste cuts it; the status
// line quotes it as the limit.
constexpr int ValueLimit = 8000;

// Empty until setFormulaEditor runs, so the form tests it before calling it.
FormulaEditorFunction& formulaEditor()
{
    static FormulaEditorFunction editor;
    return editor;
}

std::string upperName(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : rt::upperText(rt::clip(name.substr(first)));
}

std::string join(const std::vector<std::string>& parts, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? std::string(1, separator) : std::string()) + parts[i];
    return out;
}

// An empty text does not count as stars: a password part the user emptied is taken as typed.
bool allStars(std::string_view text)
{
    return !text.empty() && text.find_first_not_of('*') == std::string_view::npos;
}

// A SERVER value as typed over its masked form: a password part left as its stars keeps the stored
// password.
std::string restoreServerPassword(const std::string& typed, const std::string& stored)
{
    // Without any = the value is a comma list with the password fourth: typed srv,db,usr,*** over
    // stored srv,db,usr,abc gives srv,db,usr,abc. With fewer than four parts on either side the
    // typed text stays.
    if (typed.find('=') == std::string::npos) {
        std::vector<std::string> t = rt::splitText(typed, ','), s = rt::splitText(stored, ',');
        if (t.size() >= 4 && s.size() >= 4 && allStars(t[3]))
            t[3] = s[3];
        return join(t, ',');
    }
    // Otherwise it is a list of key=value parts at semicolons, matched by key and not by position,
    // so the parts may be typed in another order.
    std::vector<std::string> t = rt::splitText(typed, ';'), s = rt::splitText(stored, ';');
    auto keyOf = [](const std::string& part) {
        const std::size_t eq = part.find('=');
        return eq == std::string::npos ? std::string() : upperName(part.substr(0, eq));
    };
    for (std::string& part : t) {
        const std::string key = keyOf(part);
        if (key != "PWD" && key != "PASSWORD")
            continue;
        const std::size_t eq = part.find('=');
        if (!allStars(std::string_view(part).substr(eq + 1)))
            continue;
        // Typed pwd=*** over stored PWD=abc gives pwd=abc: the key keeps its typed spelling.
        for (const std::string& old : s)
            if (keyOf(old) == key)
                part = part.substr(0, eq + 1) + old.substr(old.find('=') + 1);
    }
    return join(t, ';');
}

// ---- The parameter list ---------------------------------------------------------------------

class PropertyBrowse : public ViewBrowse {
public:
    PropertyBrowse(rt::Window& w, rt::TableCopy& t, BrowseDescription d, const bool& showHidden,
                   const bool& systemEdit)
        : ViewBrowse(w, t, std::move(d)), showHidden_(showHidden), systemEdit_(systemEdit)
    {
    }

    int CallBack(int code, int argument) override
    {
        rt::TableCopy& t = table();
        switch (code) {
        case browseCode::Filter:
            // Both tests must pass: a record marked hidden and system shows only with both
            // switches on.
            return (showHidden_ || fieldNumber(t, "P_:HID") == 0) &&
                   (systemEdit_ || fieldNumber(t, "P_:NS") == 0);
        case browseCode::FillRow:
            // The row shows the value masked; the record is read again before anything uses it.
            setField(
                t, "P_:VAL",
                shownParameterValue(fieldText(t, "P_:NAME"), t.record().text(libraryField(PROPS, "P_:VAL"))));
            return 0;
        case browseCode::Update:
            // The request reaches the form through the thread state, so it is set before the call;
            // the response found there afterwards is the browse's answer.
            glo::thread().REQUEST = argument;
            PropertyForm();
            return int(glo::thread().RESPONSE);
        default:
            return 2;
        }
    }

private:
    const bool& showHidden_;
    const bool& systemEdit_;
};

// ---- The parameter form ---------------------------------------------------------------------

class PropertyFormProcedure : public UpdateForm {
public:
    int CallBack(int write, int action) override
    {
        // A call with write 0 asks whether the record has changed: 0 when each field still equals
        // the copy, 1 when one differs or no copy was taken.
        if (write == 0)
            return saved && sameRecord() ? 0 : 1;
        if (action == 2)
            return data::RIUpdate(libraryHandle(PROPS), 1);
        if (action == 3)
            return data::RIDelete(libraryHandle(PROPS));
        return 1;
    }

    void run();

private:
    bool sameRecord() const
    {
        for (int i = 0; i < table->record().fieldCount(); ++i)
            if (table->record().text(i) != saved->text(i))
                return false;
        return true;
    }
    // The copy, the stored value and the RISnapLibrary call belong to the same buffer state, so
    // they are renewed together when run replaces the buffer.
    void keepCopy()
    {
        saved = std::make_unique<rt::Record>(table->record());
        storedValue = table->record().text(libraryField(PROPS, "P_:VAL"));
        RISnapLibrary("PROPS");
    }
    void show();
    void takeFields();
    void showStatus();
    void runFormulaEditor();
    void paste();
    void addControls(rt::Window& w);
    void take(const rt::Event& ev);
    void accept();

    rt::TableCopy* table = nullptr;
    std::unique_ptr<rt::Record> saved;
    std::string storedValue; // the value as stored when the form opened
    bool password = false;   // the value is the password PASSW: a masked entry, empty at first
    int name = 0, dsc = 0, frm = 0, hid = 0, ns = 0, val = 0, formula = 0, status = 0, pasteArea = 0;
    int ok = 0, cancel = 0;
};

void PropertyFormProcedure::show()
{
    rt::TableCopy& t = *table;
    W->setValue(name, fieldText(t, "P_:NAME"));
    W->setValue(dsc, fieldText(t, "P_:DSC"));
    if (auto* box = qobject_cast<QComboBox*>(W->control(frm)))
        box->setCurrentText(QString::fromStdString(fieldText(t, "P_:FRM")));
    W->setValue(hid, fieldNumber(t, "P_:HID") ? "1" : "0");
    W->setValue(ns, fieldNumber(t, "P_:NS") ? "1" : "0");
    const std::string value = t.record().text(libraryField(PROPS, "P_:VAL"));
    // The password entry starts empty instead of showing stars; takeFields reads an empty entry as
    // no change.
    W->setValue(val, password ? std::string() : shownParameterValue(fieldText(t, "P_:NAME"), value));
    showStatus();
}

void PropertyFormProcedure::takeFields()
{
    rt::TableCopy& t = *table;
    const std::string paramName = upperName(W->value(name));
    setField(t, "P_:NAME", paramName);
    setField(t, "P_:DSC", W->value(dsc));
    setField(t, "P_:FRM", W->text(frm));
    setFieldNumber(t, "P_:HID", W->value(hid) == "1" ? 1 : 0);
    setFieldNumber(t, "P_:NS", W->value(ns) == "1" ? 1 : 0);
    std::string value = W->value(val);
    if (password && rt::clip(value).empty())
        value = storedValue; // an empty password entry keeps the stored password
    else if (paramName == "SERVER")
        value = restoreServerPassword(value, storedValue);
    setField(t, "P_:VAL", value);
}

// Counts characters without the blanks at the end: a value of abc and two blanks shows 3 of 8000.
// An empty password entry counts the stored password, the value that would be saved.
void PropertyFormProcedure::showStatus()
{
    std::string value = W->value(val);
    if (password && rt::clip(value).empty())
        value = storedValue;
    W->setText(status, "Байт-" + std::to_string(rt::charCount(rt::clip(value))) + " из " +
                           std::to_string(ValueLimit));
}

void PropertyFormProcedure::runFormulaEditor()
{
    if (!formulaEditor())
        return;
    // Brings the typed fields into the buffer first, so the editor gets the current value and the
    // edits survive in `edited`.
    takeFields();
    const rt::Record edited = table->record();
    const std::string before = fieldText(*table, "P_:NAME");
    std::string value = table->record().text(libraryField(PROPS, "P_:VAL"));
    const std::string result = formulaEditor()("EQU", "", rt::fixedString(value, ValueLimit), "Свойства");
    if (RQ == request::Change) {
        // The editor may have used the parameter table: the record is read again by its name.
        table->record().clear();
        setField(*table, "P_:NAME", before);
        table->get(0);
    }
    // The typed fields go back over whatever the buffer holds now; this has to follow the reread,
    // which overwrites them.
    table->record() = edited;
    setField(*table, "P_:VAL", rt::clip(result));
    // show leaves a password entry empty and takeFields would then restore storedValue, so the new
    // password has to become the stored one here.
    if (password)
        storedValue = table->record().text(libraryField(PROPS, "P_:VAL"));
    show();
}

// The clipboard text that "Save To Clipboard" writes: name, description, type and picture at their
// full widths, then the value. A masked password in it keeps the stored one.
void PropertyFormProcedure::paste()
{
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    rt::TableCopy& t = *table;
    // Offsets add up from the field widths: name 32, description 64, type 10 and picture 20, so
    // they start at 0, 32, 96 and 106, and the value at 126.
    setField(t, "P_:NAME", upperName(rt::charSlice(text, 0, 32)));
    setField(t, "P_:DSC", rt::clip(rt::charSlice(text, 32, 64)));
    setField(t, "P_:TYP", rt::clip(rt::charSlice(text, 96, 10)));
    setField(t, "P_:FRM", rt::clip(rt::charSlice(text, 106, 20)));
    std::string value = rt::charSlice(text, 126, ValueLimit);
    const std::string pastedName = fieldText(t, "P_:NAME");
    if (pastedName == "PASSW" && allStars(rt::clip(value)))
        value = storedValue;
    else if (pastedName == "SERVER")
        value = restoreServerPassword(value, storedValue);
    setField(t, "P_:VAL", value);
    show();
}

// Order counts: the table directory call comes before the thread copy is used, the first keepCopy
// before TakeDelete, and `password` before addControls, which picks the value control by it.
void PropertyFormProcedure::run()
{
    Init();
    SetRights(glo::thread().VC, 1, 1, 1, 0, 0);
    LibraryTableDirectory("", "PROPS", 1, 1);
    table = &libraryThreadTable(PROPS);
    // Runs on each way out from here, including the early return after a delete. While an
    // exception is unwinding it leaves out the directory call and still calls Kill.
    struct End {
        PropertyFormProcedure* form;
        ~End()
        {
            if (std::uncaught_exceptions() == 0)
                LibraryTableDirectory("", "PROPS", 0, 0);
            form->Kill();
        }
    } end{this};
    keepCopy();
    if (TakeDelete(1))
        return;
    if (RQ == request::Insert) {
        // A new record starts blank but for its picture. The copies are taken again, or an
        // untouched form would compare with the record that was current before.
        table->record().clear();
        setField(*table, "P_:FRM", "@S20");
        keepCopy();
    }
    // Decided once by the stored name; typing another name later does not change the kind of
    // entry. An insert has no stored password to keep.
    password = RQ != request::Insert && fieldText(*table, "P_:NAME") == "PASSW";

    rt::Window w("Редактирование файла PROPS File");
    addControls(w);
    Open(w, name);
    ForgetWindow forget{*this};
    SetTitle(ok);
    show();
    takeEvents(w, *this, &PropertyFormProcedure::take);
}

void PropertyFormProcedure::addControls(rt::Window& w)
{
    // The paste area: a picture and a tip that say what it does.
    pasteArea = w.addButton("", "?Paste");
    w.setIcon(pasteArea, "PASTE.ICO");
    w.setTip(pasteArea, "Вставить параметр из буфера обмена");
    w.addLabel("Имя параметра:", "?NAME:PROMPT");
    name = w.addEntry("@S32", "?NAME");
    w.addLabel("Наименование:", "?DSC:PROMPT");
    dsc = w.addEntry("@S64", "?DSC");
    w.addLabel("Формат:", "?FRM:PROMPT");
    // The usual pictures to choose from; any other can be typed.
    frm = w.addDropList({"@S20", "@N4b", "@D6.b", "@T4"}, "?FRM");
    if (auto* box = qobject_cast<QComboBox*>(w.control(frm)))
        box->setEditable(true);
    hid = w.addCheck("Скрыть", "?HID");
    ns = w.addCheck("Системный", "?NS");
    w.addLabel("Значение:", "?VAL:PROMPT");
    // A password gets a one-line entry with hidden characters, any other value a text box in a
    // fixed-width font.
    if (password) {
        val = w.addEntry("@S20", "?VAL");
        if (auto* entry = qobject_cast<QLineEdit*>(w.control(val)))
            entry->setEchoMode(QLineEdit::Password);
    } else {
        val = w.addText("?VAL");
        rt::Font font = w.font(val);
        font.name = "Monospace";
        w.setFont(val, font);
    }
    formula = w.addButton("Формула", "?Formula");
    if (!formulaEditor())
        w.disable(formula);
    status = w.addLabel("", "?Status");
    ok = w.addButton("OK", "?OK");
    cancel = w.addButton("Отменить", "?Cancel");
}

void PropertyFormProcedure::take(const rt::Event& ev)
{
    if (TakeEvent(ev) || ev.number == rt::event::GainFocus)
        showStatus();
    if (ev.number == rt::event::Accepted && ev.control == val)
        showStatus();
    // The typed fields must be in the buffer before TakeCloseEvent gets this event.
    if (ev.number == formEvent::Completed)
        takeFields();
    if (!TakeCloseEvent(ev, 0, table))
        return;
    const EventTable<PropertyFormProcedure> handlers{{ok, &PropertyFormProcedure::accept},
                                                     {cancel, &PropertyFormProcedure::CancelForm},
                                                     {formula, &PropertyFormProcedure::runFormulaEditor},
                                                     {pasteArea, &PropertyFormProcedure::paste}};
    handlers.take(*this, ev);
}

void PropertyFormProcedure::accept()
{
    // The record buffer has to hold the typed fields before Accept runs.
    takeFields();
    Accept();
}

} // namespace

void PropertyForm()
{
    PropertyFormProcedure().run();
}

namespace {

// The editor's title names the store it edits, not the file that holds it.
std::string storeWindowTitle(const std::string& propTable)
{
    static constexpr std::pair<const char*, const char*> titles[] = {
        {"GLO", "Глобальные данные"}, {"LOC", "Локальные данные"}, {"SYS", "Системные данные"}};
    // Compares table names, as the caller passes no store code; a table that matches none gets the
    // global title.
    for (const auto& [store, title] : titles)
        if (storeTableName(store, "PROP") == propTable)
            return title;
    return "Глобальные данные";
}

// The list of a store's settings, and one handler an event it answers.
class PropertyListWindow {
public:
    PropertyListWindow(rt::TableCopy& t, const std::string& propTable);

    void run();

private:
    BrowseDescription listDescription();
    void take(const rt::Event& ev);
    void showHidden();
    // The system-editing code is the installation's master password: the dialog is given an
    // expected text nobody can know, so that only that password passes.
    void switchSystemEdit();
    void copyToClipboard();
    void closeWindow();

    // Members are initialised in this order, and it matters: the controls need w_, and browse_
    // needs the controls, t_ and both switches already there, since listDescription reads the
    // control numbers.
    rt::TableCopy& t_;
    bool showHidden_ = false, systemEdit_ = false;
    rt::Window w_;
    const int list_ =
        w_.addList({"Имя", "Наименование", "Значение", "Формат", "Тип", "Скрыть", "Системный"}, "?List");
    const int insert_ = w_.addButton("Добавить", "?Insert");
    const int change_ = w_.addButton("Изменить", "?Change");
    const int delete_ = w_.addButton("Удалить", "?Delete");
    const int systemButton_ = w_.addButton("Включить\nредактирование\nсистемных \nсвойств!", "?SystemEdit");
    const int hiddenCheck_ = w_.addCheck("Показать скрытые", "?ShowHidden");
    const int clipboardButton_ = w_.addButton("Save To Clipboard", "?Clipboard");
    const int closeButton_ = w_.addButton("Закрыть", "?Close");
    PropertyBrowse browse_{w_, t_, listDescription(), showHidden_, systemEdit_};
    const EventTable<PropertyListWindow> handlers_{{hiddenCheck_, &PropertyListWindow::showHidden},
                                                   {systemButton_, &PropertyListWindow::switchSystemEdit},
                                                   {clipboardButton_, &PropertyListWindow::copyToClipboard},
                                                   {closeButton_, &PropertyListWindow::closeWindow}};
};

PropertyListWindow::PropertyListWindow(rt::TableCopy& t, const std::string& propTable)
    : t_(t), w_(storeWindowTitle(propTable))
{
}

BrowseDescription PropertyListWindow::listDescription()
{
    BrowseDescription d;
    d.list = list_;
    d.insertButton = insert_;
    d.changeButton = change_;
    d.deleteButton = delete_;
    auto field = [](const char* label) { return libraryField(PROPS, label); };
    d.columns = {{field("P_:NAME"), "@S32"}, {field("P_:DSC"), "@S64"}, {field("P_:VAL"), "@S255"},
                 {field("P_:FRM"), "@S20"},  {field("P_:TYP"), "@S10"}, {field("P_:HID"), "@N1"},
                 {field("P_:NS"), "@N1"}};
    d.orders = {{0, field("P_:NAME")}};
    // The colour tests keep the pointer and read the flags from the buffer when called, so they
    // see whichever record is current then.
    rt::TableCopy* t = &t_;
    d.colours = {{[t] { return fieldNumber(*t, "P_:NS") != 0; }, SystemText, SystemBackground},
                 {[t] { return fieldNumber(*t, "P_:HID") != 0; }, -1, HiddenBackground}};
    return d;
}

void PropertyListWindow::run()
{
    lib::takeEvents(w_, *this, &PropertyListWindow::take);
}

void PropertyListWindow::take(const rt::Event& ev)
{
    if (ev.number == rt::event::OpenWindow)
        w_.post(rt::event::AfterResize);
    browse_.TakeEvent(ev);
    handlers_.take(*this, ev);
}

void PropertyListWindow::showHidden()
{
    // The browse filters by this switch through its reference, so the list is reset after the
    // change.
    showHidden_ = w_.value(hiddenCheck_) == "1";
    browse_.ResetToStart();
    w_.select(list_);
}

void PropertyListWindow::switchSystemEdit()
{
    // Switching on asks for the code and needs the answer 1; switching off asks nothing. The
    // random text is new for each question.
    if (!systemEdit_)
        systemEdit_ = PassW(QUuid::createUuid().toString().toStdString(), {},
                            "Код редактирования системных свойств") == "1";
    else
        systemEdit_ = false;
    browse_.ResetToStart();
    w_.select(list_);
}

void PropertyListWindow::copyToClipboard()
{
    // FillRow left masked text in the buffer, so the selected record is fetched again; without a
    // fetched row the clipboard stays as it was.
    if (browse_.FetchSelected())
        QGuiApplication::clipboard()->setText(QString::fromStdString(parameterClipboardText(t_.record())));
}

void PropertyListWindow::closeWindow()
{
    glo::thread().RESPONSE = 2;
    w_.close();
}

} // namespace

// The name variable is set first, as it names the file that the directory call is to open. An
// empty answer ends the procedure before any window is built and without the closing call.
void PropertyList(const std::string& propTable)
{
    libraryTableFileName(PROPS) = propTable;
    if (LibraryTableDirectory("", "PROPS", 1, 1).empty())
        return;
    PropertyListWindow(libraryThreadTable(PROPS), propTable).run();
    LibraryTableDirectory("", "PROPS", 0, 0);
}

void installStoreEditors()
{
    setPropertyListProcedure([](const std::string& table) { PropertyList(table); });
}

// An empty function takes the editor away again. A form already open keeps its Formula button as
// it was, since addControls tested the editor while building.
void setFormulaEditor(FormulaEditorFunction editor)
{
    formulaEditor() = std::move(editor);
}

const FormulaEditorFunction& installedFormulaEditor()
{
    return formulaEditor();
}

} // namespace lib
