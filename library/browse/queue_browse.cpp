/*
 * Keeps a Qt list and the caller's rows of texts in step while the user sorts, searches, moves and
 * edits them. The caller feeds window events to TakeEvent, which sends those of the open cell
 * editor, of the row buttons and of the list down separate paths. The rows hold raw values, and
 * Display formats them into the list after a change. An edit runs through EditInPlace: "WORK"
 * tests the event, another text opens a widget over the cell, and "KILL" ends it. The widget only
 * posts events, so its value reaches the row when TakeEvent handles them. Init must come first.
 */
#include "library/browse/queue_browse.h"

#include "library/browse/list_actions.h"
#include "runtime/expressions/expression.h"
#include "runtime/pictures/picture.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/entry_refusals.h"
#include "runtime/windows/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace lib {

// The drop button of an expression cell was pressed (an event of the editing control).
constexpr int DropButtonPressed = 1140;

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string upper4(const std::string& s)
{
    return rt::upperText(rt::firstChars(s, 4));
}

// The values inside the parentheses of a kind text, split at "|" (and "," when commaToo).
std::vector<std::string> kindValues(const std::string& kind, bool commaToo)
{
    std::vector<std::string> out;
    const auto open = kind.find('('), close = kind.rfind(')');
    if (open == std::string::npos)
        return out;
    // "LIST(=|<>|<|>)" gives "=", "<>", "<" and ">". Without a closing parenthesis the rest of the
    // text counts, and "()" gives one empty value, not none.
    const std::string inner = kind.substr(
        open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
    std::string cur;
    for (char c : inner) {
        if (c == '|' || (commaToo && c == ',')) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// A spin box over a list of texts.
class ValueSpin : public QSpinBox {
public:
    explicit ValueSpin(std::vector<std::string> values, QWidget* parent)
        : QSpinBox(parent), values_(std::move(values))
    {
        // The spin value is an index into values_. An empty list leaves the range 0..0, and
        // textFromValue's bounds check then shows an empty text.
        setRange(0, std::max(0, int(values_.size()) - 1));
    }
    QString textFromValue(int v) const override
    {
        return v >= 0 && v < int(values_.size()) ? qs(values_[std::size_t(v)]) : QString();
    }
    int valueFromText(const QString& t) const override
    {
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (qs(values_[i]) == t)
                return int(i);
        // A text that is not in the list maps to index 0, so a cell with an unlisted value opens
        // on the first one.
        return 0;
    }
    // QSpinBox's own validation accepts only numbers and would reject these texts while they are
    // typed.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    std::string current() const { return textFromValue(value()).toStdString(); }

private:
    std::vector<std::string> values_;
};

} // namespace

// Watches the editing widget and turns its focus and its ending keys into events for the program
// thread. It never ends the edit itself: that deletes the widget, which must not happen inside the
// widget's own event handling.
struct EditState::Editor : QObject {
    QPointer<QWidget> widget;
    int thread = 0;
    int control = 0;
    // True for a line edit without a drop button. Up and Down then end the edit; combo and spin
    // boxes need these keys for themselves.
    bool plainEntry = false;
    bool touched = false;
    std::string heading; // the column as the user knows it, for a refusal
    std::string checkOn = "1", checkOff = "0";

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            ListControl::postEvent(thread, rt::event::Selected, control);
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        int code = 0;
        switch (k->key()) {
        case Qt::Key_Tab:
            code = rt::key::Tab;
            break;
        case Qt::Key_Backtab:
            code = rt::key::Tab + rt::key::Shift;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = rt::key::Enter;
            break;
        case Qt::Key_Escape:
            code = rt::key::Esc;
            break;
        case Qt::Key_Up:
            code = plainEntry ? rt::key::Up : 0;
            break;
        case Qt::Key_Down:
            code = plainEntry ? rt::key::Down : 0;
            break;
        default:
            break;
        }
        if (!code)
            return false;
        ListControl::postEvent(thread, rt::event::AlertKey, control, code);
        // The key is swallowed, so Tab does not also move the Qt focus and Escape does not also
        // reach the window.
        return true;
    }
};

namespace {

// Needs ROW within the queue and CL of at least 1, which startEdit checks. A short row is
// lengthened first: with 2 fields and CL 4 it grows to 4, the new ones empty. Inserting or erasing
// rows invalidates the reference.
std::string& cellOf(EditState& ed)
{
    auto& row = (*ed.Q)[std::size_t(ed.ROW - 1)];
    if (int(row.size()) < ed.CL)
        row.resize(std::size_t(ed.CL));
    return row[std::size_t(ed.CL - 1)];
}

// Closes the editor without storing anything, so the caller must have read the widget and written
// the cell before. EXP, FMU and FM are cleared for the next cell, but HE and DRP stay until the
// callback sets them again.
void endEdit(EditState& ed)
{
    if (ed.OP == 1 && ed.editor) {
        // The widget is a child of the list's viewport and may already be gone with it; the
        // QPointer is null then.
        if (ed.editor->widget)
            delete ed.editor->widget.data();
        ed.editor.reset();
    }
    ed.OP = 0;
    ed.EXP.clear();
    ed.FMU.clear();
    ed.FM.clear();
    if (ed.window)
        ed.window->select(ed.LBL);
}

std::string editorValue(EditState& ed)
{
    QWidget* w = ed.editor ? ed.editor->widget.data() : nullptr;
    // ValueSpin is tested before QSpinBox because it is one too: the plain test would return the
    // index in place of the text.
    if (auto* s = dynamic_cast<ValueSpin*>(w))
        return s->current();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return std::to_string(s->value());
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText().toStdString();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? ed.editor->checkOn : ed.editor->checkOff;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return rt::deformatValue(e->text().toStdString(), ed.FM);
    return cellOf(ed);
}

// Runs the editor's expression with the cell bound as _FANY and the heading as _HE; its value
// becomes the cell's. A failure keeps the old value and shows the error with the expression.
bool runExpression(EditState& ed, const std::string& heading)
{
    std::string expr = ed.EXP;
    // The placeholders become variable names, not the values themselves, so quotes inside a cell
    // cannot break the expression. The search resumes after each replacement.
    for (auto [from, to] : {std::pair<std::string, std::string>{"?1", "_FANY"}, {"?2", "_HE"}}) {
        std::size_t at = 0;
        while ((at = expr.find(from, at)) != std::string::npos) {
            expr.replace(at, from.size(), to);
            at += to.size();
        }
    }
    // The expression works on copies; the row changes only when its result is stored below.
    std::string cell = cellOf(ed), head = heading;
    rt::Bindings& scope = rt::currentBindings();
    scope.openLevel();
    scope.bindVariable("_FANY", cell);
    scope.bindVariable("_HE", head);
    const std::string result = rt::evaluateText(expr, scope);
    const int error = scope.errorCode();
    const std::string errorText = scope.errorText();
    scope.closeLevel();
    if (error != 0) {
        cellOf(ed) = ed.SV;
        rt::message(errorText + "\n" + expr, "Сообщение", rt::MessageIcon::Information);
        return false;
    }
    cellOf(ed) = result;
    if (cellOf(ed) != ed.SV)
        ++ed.YESCHANGE;
    return true;
}

// A date or a time typed into the cell's entry that does not exist is refused with the message that
// names the column, as an entry of a form refuses it, never taken as no date; the entry stays open
// to be mended.
bool refusesTyped(EditState& ed)
{
    auto* e = ed.editor ? qobject_cast<QLineEdit*>(ed.editor->widget.data()) : nullptr;
    if (!e)
        return false;
    const std::string shown = e->text().toStdString();
    const rt::TypedValue typed = rt::readTyped(shown, ed.FM);
    if (typed.fault != rt::TypedFault::NoDate && typed.fault != rt::TypedFault::NoTime)
        return false;
    rt::message(rt::typedRefusal(typed, std::string(rt::trimBlanksAndTabs(shown)), ed.editor->heading),
                "Сообщение", rt::MessageIcon::Information);
    // The editor is looked up again because its widget may have been destroyed while the message
    // was open.
    if (ed.editor && ed.editor->widget)
        ed.editor->widget->setFocus();
    return true;
}

// Stores the widget's value and closes the editor. The value must be read before endEdit, which
// deletes the widget and clears the picture FM needed to turn the shown text back into a raw
// value. A refused date or time returns empty and leaves the edit open.
std::string accept(EditState& ed)
{
    if (ed.OP != 1 || refusesTyped(ed))
        return {};
    cellOf(ed) = editorValue(ed);
    if (cellOf(ed) != ed.SV)
        ++ed.YESCHANGE;
    endEdit(ed);
    return "1";
}

// Opens the editor for the selected row and column CL. The kind text picks a drop list, combo,
// spin box or check box; failing these, the picture's type letter decides between a dialog, a
// number box and a text entry.
std::string startEdit(EditState& ed, const std::string& drop, const std::string& pictureArg,
                      const std::string& kindArg, const std::string& headingArg)
{
    auto* tree = qobject_cast<QTreeWidget*>(ed.window->control(ed.LBL));
    ed.ROW = ed.window->choice(ed.LBL);
    if (!tree || ed.ROW < 1 || ed.ROW > int(ed.Q->size()) || ed.CL < 1 || ed.CL > tree->columnCount())
        return {};
    // The arguments may be ED1's own strings, as TakeEvent passes them, so picture and kind are
    // copied before FM and FMU are overwritten or cleared.
    std::string picture = rt::firstChars(rt::clip(pictureArg), 30);
    if (picture.empty())
        picture = "@S20";
    ed.FM = picture;
    ed.SV = cellOf(ed);
    const std::string heading = rt::clip(headingArg).empty()
                                    ? tree->headerItem()->text(ed.CL - 1).toStdString()
                                    : std::string(rt::clip(headingArg));
    const std::string kindText(rt::clip(kindArg));
    const std::string kind = rt::upperText(kindText.substr(0, kindText.find('(')));
    const char type = picture.size() > 1 ? char(std::toupper(static_cast<unsigned char>(picture[1]))) : 'S';
    const int dropRows = std::atoi(drop.c_str());
    QWidget* parent = tree->viewport();
    QWidget* w = nullptr;
    auto editor = std::make_shared<EditState::Editor>();
    editor->thread = ListControl::currentThread();
    editor->control = ed.CT;
    editor->heading = heading;
    ed.EXP.clear();
    if (kind == "LIST" || kind == "COMBO") {
        auto* c = new QComboBox(parent);
        c->setEditable(kind == "COMBO");
        for (const auto& v : kindValues(kindText, false))
            c->addItem(qs(v));
        c->setMaxVisibleItems(dropRows > 0 ? dropRows : 10);
        // This sets the text of an editable COMBO even when the value is not listed. A LIST
        // ignores an unknown value and stays on its first item.
        c->setCurrentText(qs(std::string(rt::clip(ed.SV))));
        if (c->findText(qs(std::string(rt::clip(ed.SV)))) >= 0)
            c->setCurrentIndex(c->findText(qs(std::string(rt::clip(ed.SV)))));
        w = c;
    } else if (kind == "SPIN") {
        auto* s = new ValueSpin(kindValues(kindText, false), parent);
        s->setValue(s->valueFromText(qs(std::string(rt::clip(ed.SV)))));
        w = s;
    } else if (kind == "CHECK") {
        auto* c = new QCheckBox(parent);
        const auto v = kindValues(kindText, true);
        if (v.size() >= 2) {
            editor->checkOn = v[0];
            editor->checkOff = v[1];
        }
        c->setChecked(rt::clip(ed.SV) == rt::clip(editor->checkOn));
        // A click is already the final choice, so it posts Accepted at once, which "KILL" takes as
        // the end of the edit. The signal clicked does not fire for setChecked.
        QObject::connect(c, &QCheckBox::clicked, c, [t = editor->thread, n = ed.CT] {
            ListControl::postEvent(t, rt::event::Accepted, n);
        });
        w = c;
    } else {
        // A kind that names no widget is a value range for a number picture, else an expression to
        // run from the drop button.
        ed.EXP = kindText;
        bool defaulted = false;
        if (type == 'D' && ed.EXP.empty()) {
            ed.EXP = "UserDate(?1,?2)";
            // The width is read after "@S": "@S40" gives 40 and opens the dialog, while "@S20"
            // gives 20 and falls through to the line edit.
            defaulted = true;
        } else if (type == 'S' && ed.EXP.empty() && std::atoi(picture.substr(2, 4).c_str()) > 30) {
            ed.EXP = "UserTX(?1,?2)";
            defaulted = true;
        }
        if (defaulted) {
            // Dates and long texts are edited in their own dialogs at once.
            const bool ok = runExpression(ed, heading);
            ed.EXP.clear();
            ed.FMU.clear();
            ed.FM.clear();
            return ok ? "1" : "";
        }
        if (type == 'N') {
            auto* s = new QSpinBox(parent);
            int low = picture.size() > 2 && picture[2] == '-' ? INT_MIN : 0, high = INT_MAX;
            // The kind "1,99" is wrapped to "(1,99)" and split into 1 and 99. Fewer than two
            // values leave the limits from the picture: from 0 up, or negative numbers too when
            // "-" follows the N.
            const auto range = kindValues("(" + ed.EXP + ")", true);
            if (!ed.EXP.empty() && range.size() >= 2) {
                low = std::atoi(range[0].c_str());
                high = std::atoi(range[1].c_str());
            }
            s->setRange(low, high);
            s->setAlignment(Qt::AlignRight);
            s->setValue(std::atoi(ed.SV.c_str()));
            // The text was a range here, not an expression, so nothing may run it later.
            ed.EXP.clear();
            w = s;
        } else {
            auto* e = new QLineEdit(parent);
            e->setText(qs(rt::formatValue(ed.SV, picture)));
            e->setCursorPosition(0);
            editor->plainEntry = ed.EXP.empty();
            if (!ed.EXP.empty()) {
                QAction* a =
                    e->addAction(e->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
                QObject::connect(a, &QAction::triggered, e, [t = editor->thread, n = ed.CT] {
                    ListControl::postEvent(t, DropButtonPressed, n);
                });
            }
            w = e;
        }
    }
    QTreeWidgetItem* item = tree->topLevelItem(ed.ROW - 1);
    // The item rectangle and the section position are both in viewport coordinates, which fit
    // because the widget's parent is the viewport. The widget may be taller than the row if its
    // size hint asks for it.
    const QRect row = tree->visualItemRect(item);
    const int x = tree->header()->sectionViewportPosition(ed.CL - 1);
    w->setGeometry(x, row.y(), tree->header()->sectionSize(ed.CL - 1),
                   std::max(row.height(), w->sizeHint().height()));
    w->setFont(tree->font());
    w->setStyleSheet(
        "background: white; selection-color: black; selection-background-color: rgb(0, 255, 128);");
    w->setObjectName("rtCellEditor");
    editor->widget = w;
    // Installed before setFocus, so that the first focus event is posted as well.
    w->installEventFilter(editor.get());
    ed.editor = editor;
    ed.OP = 1;
    w->show();
    w->setFocus();
    return "1";
}

} // namespace

std::string EditInPlace(EditState& ed, const std::string& operation, const std::string& picture,
                        const std::string& kind, const std::string& heading)
{
    // Only the first four letters count, in either case. A drop count such as "10" or an empty
    // text matches neither word and starts an edit.
    const std::string op = upper4(operation);
    const rt::Event none;
    const rt::Event& ev = ed.EVENT ? *ed.EVENT : none;
    if (op == "WORK") {
        if (ed.LEFT2 == 0)
            return ev.number == rt::event::Accepted ? "1" : "";
        return ev.number == rt::event::AlertKey && ev.keyCode == rt::key::MouseLeft2 ? "1" : "";
    }
    if (op == "KILL") {
        if (ed.OP != 1)
            return {};
        switch (ev.number) {
        case rt::event::Selected:
            if (ed.editor)
                ed.editor->touched = true;
            return {};
        case rt::event::AlertKey:
            if (ev.keyCode == rt::key::Esc) {
                cellOf(ed) = ed.SV;
                endEdit(ed);
                return {};
            }
            // Each key the filter posts other than Escape (Tab, Enter and, in a plain entry, Up
            // and Down) accepts the value.
            return accept(ed);
        case DropButtonPressed:
            // What was typed goes into the cell first, because the expression reads the cell. It
            // must also run before endEdit, which clears EXP.
            cellOf(ed) = editorValue(ed);
            runExpression(ed, ed.HE);
            endEdit(ed);
            return "1";
        case rt::event::Accepted:
            return accept(ed);
        default:
            return {};
        }
    }
    return startEdit(ed, operation, picture, kind, heading);
}

// ---- QueueBrowse -------------------------------------------------------------------------------

QueueBrowse::~QueueBrowse()
{
    // The widget belongs to the list's viewport, so it would outlive this object if it were not
    // deleted here.
    if (ED1.OP == 1 && ED1.editor && ED1.editor->widget)
        delete ED1.editor->widget.data();
}

int QueueBrowse::CallBack(int)
{
    return 0;
}

// Keeps pointers to the window and the queue, so both must outlive this object's use.
void QueueBrowse::Init(rt::Window& window, int list, QueueRows& queue, std::vector<std::string> pictures)
{
    window_ = &window;
    queue_ = &queue;
    pictures_ = std::move(pictures);
    LBL = list;
    list_ = std::make_unique<ListControl>(window, list, false);
    ED1.Q = &queue;
    ED1.window = &window;
    ED1.list = list_.get();
    ED1.pictures = &pictures_;
    ED1.LBL = list;
    // The editor's events come under this number: list 5 gives 805. No other control of the window
    // may have it, or TakeEvent would treat its events as the editor's.
    ED1.CT = list + 800;
    // Makes a double click arrive as an AlertKey event, which "WORK" looks for when LEFT2 is set.
    window.alert(rt::key::MouseLeft2, list);
    Reset();
}

int QueueBrowse::selected() const
{
    return window_ ? window_->choice(LBL) : 0;
}

// Rebuilds the whole list from the queue. The selection is kept by row number, not by content, and
// clamped: row 5 becomes 4 when only 4 rows are left.
void QueueBrowse::Display()
{
    if (!window_)
        return;
    const int keep = selected();
    std::vector<std::vector<std::string>> shown;
    shown.reserve(queue_->size());
    for (const auto& row : *queue_) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size(); ++i)
            cells.push_back(i < pictures_.size() && !pictures_[i].empty()
                                ? rt::formatValue(row[i], pictures_[i])
                                : std::string(rt::clip(row[i])));
        shown.push_back(std::move(cells));
    }
    window_->setRows(LBL, shown);
    if (!queue_->empty())
        window_->setChoice(LBL, std::clamp(keep, 1, int(queue_->size())));
}

// Returns to the first row and to column 1 as the search column; it does not reorder the queue.
void QueueBrowse::Reset()
{
    LOC.clear();
    NLOC = 0;
    SRT = 0;
    NSRT = 1;
    HLOC = list_ ? list_->header(1) : std::string();
    Display();
    if (!queue_->empty())
        window_->setChoice(LBL, 1);
    readSelected();
    ShowPageCounter();
}

void QueueBrowse::Clear()
{
    queue_->clear();
    Display();
    // Neither BUFFER nor the counter is refreshed here; TakeEvent does both when it gets this
    // event.
    window_->post(rt::event::Accepted, LBL);
}

void QueueBrowse::Kill()
{
    if (queue_)
        queue_->clear();
}

void QueueBrowse::ShowPageCounter()
{
    REC = long(queue_->size());
    // Row 2 of 5 gives "Стр:2 из 5"; an empty queue gives an empty text.
    SREC = REC ? "Стр:" + std::to_string(selected()) + " из " + std::to_string(REC) : std::string();
}

// BUFFER is a copy: changing it leaves the queue alone until it is stored back. Without a selected
// row it holds one empty text per picture.
void QueueBrowse::readSelected()
{
    const int r = selected();
    if (r >= 1 && r <= int(queue_->size()))
        BUFFER = (*queue_)[std::size_t(r - 1)];
    else
        BUFFER.assign(pictures_.size(), std::string());
}

// Ends an action that moved the selection or changed rows: the typed search text is dropped, since
// it belonged to the old position.
int QueueBrowse::commonEnding()
{
    LOC.clear();
    NLOC = 0;
    readSelected();
    ShowPageCounter();
    return 1;
}

// Selects the first row, in ascending order of the column, that is not below the typed text. Texts
// are compared by their first NLOC characters without regard to case, numbers by value: in 3, 12,
// 25, 40 typing "2" selects 3, and "25" selects 25.
void QueueBrowse::locateTyped()
{
    const int n = int(queue_->size());
    if (n == 0)
        return;
    const std::size_t col = std::size_t(std::max(1, NSRT) - 1);
    const std::string& pic = col < pictures_.size() ? pictures_[col] : std::string();
    const bool numeric = pic.size() > 1 && std::toupper(static_cast<unsigned char>(pic[1])) == 'N';
    const std::string want = rt::upperText(LOC);
    auto value = [&](int row) -> std::string {
        const auto& r = (*queue_)[std::size_t(row - 1)];
        return col < r.size() ? r[col] : std::string();
    };
    int found = 0;
    for (int i = 0; i < n && !found; ++i) {
        // A descending column is scanned from the bottom up, so the values still rise along the
        // scan.
        const int row = SRT == 0 ? i + 1 : n - i; // ascending order of the column
        const std::string v = value(row);
        const bool notBelow =
            numeric ? rt::leadingDouble(v) >= rt::leadingDouble(LOC)
                    : rt::compareText(rt::upperText(rt::firstChars(v, std::size_t(NLOC))), want) >= 0;
        if (notBelow)
            found = row;
    }
    // When each value is below the text, the row at the high end of the order is selected: the
    // last when ascending, the first when descending.
    window_->setChoice(LBL, found ? found : (SRT == 0 ? n : 1));
    ShowPageCounter();
}

void QueueBrowse::sortByColumn(int column)
{
    const bool again = column == NSRT;
    NSRT = column;
    // With YESSORT 2 a repeated click on the same column flips the direction, and another column
    // starts ascending. Other settings always sort ascending.
    if (YESSORT == 2)
        SRT = again ? (SRT ? 0 : 1) : 0;
    else
        SRT = 0;
    const std::size_t col = std::size_t(column - 1);
    const int r = selected();
    // Copied before the sort, which moves the rows; the value is then used to find the selection
    // again.
    const std::string current =
        r >= 1 && r <= int(queue_->size()) && col < (*queue_)[std::size_t(r - 1)].size()
            ? (*queue_)[std::size_t(r - 1)][col]
            : std::string();
    const std::string& pic = col < pictures_.size() ? pictures_[col] : std::string();
    const bool numeric = pic.size() > 1 && std::toupper(static_cast<unsigned char>(pic[1])) == 'N';
    // The sort is stable, so rows equal in this column keep their earlier order: sorting by column
    // 2 and then by 1 leaves column 2 ordered within equal values of column 1. Missing cells count
    // as empty.
    std::stable_sort(queue_->begin(), queue_->end(), [&](const auto& a, const auto& b) {
        const std::string x = col < a.size() ? a[col] : std::string(),
                          y = col < b.size() ? b[col] : std::string();
        const int c = numeric ? (rt::leadingDouble(x) < rt::leadingDouble(y)   ? -1
                                 : rt::leadingDouble(x) > rt::leadingDouble(y) ? 1
                                                                               : 0)
                              : rt::compareText(x, y, rt::Case::Insensitive);
        return SRT ? c > 0 : c < 0;
    });
    HLOC = (SRT ? "-" : "+") + list_->header(column);
    Display();
    // The old cell value serves as the search text for a moment; the caller's commonEnding clears
    // it.
    LOC = current;
    NLOC = int(rt::charCount(LOC));
    locateTyped();
}

int QueueBrowse::TakeEvent(const rt::Event& ev)
{
    if (!window_)
        return 0;
    // Points at the caller's event and is valid only during this call.
    ED1.EVENT = &ev;
    if (ev.number == rt::event::ListInit && ev.control == 0) {
        Reset();
        return 0;
    }
    if (ev.control == ED1.CT && ev.control != 0) {
        const bool done = EditInPlace(ED1, "KILL") == "1";
        if (done)
            Display();
        return done ? 1 : 0;
    }
    // An open edit is accepted before rows move, because the editor finds its cell by row number.
    if (ev.number == rt::event::Accepted && ev.control != LBL && ev.control != 0) {
        if (EditInPlace(ED1, "KILL") == "1")
            Display();
        const int r = selected();
        const int n = int(queue_->size());
        auto finish = [&](int select) {
            Display();
            if (!queue_->empty() && select > 0)
                window_->setChoice(LBL, std::clamp(select, 1, int(queue_->size())));
            return commonEnding();
        };
        if (ev.control == UP && UP && r > 1) {
            std::swap((*queue_)[std::size_t(r - 1)], (*queue_)[std::size_t(r - 2)]);
            return finish(r - 1);
        }
        if (ev.control == DW && DW && r >= 1 && r < n) {
            std::swap((*queue_)[std::size_t(r - 1)], (*queue_)[std::size_t(r)]);
            return finish(r + 1);
        }
        if (ev.control == DUP && DUP) {
            readSelected();
            // The copy goes in at the selected position and pushes the original down, which is
            // then selected: with row 2 selected, the copy becomes row 2 and the selection row 3.
            const int at = std::max(1, r);
            queue_->insert(queue_->begin() + (at - 1), BUFFER);
            if (CallBack(0))
                (*queue_)[std::size_t(at - 1)] = BUFFER;
            return finish(std::min(at + 1, int(queue_->size())));
        }
        if (ev.control == ADD && ADD) {
            // The new row follows the selected one: after row 2 it is row 3, and in an empty queue
            // row 1.
            const int at = std::min(std::max(r, 0) + 1, n + 1);
            BUFFER.assign(std::max<std::size_t>(pictures_.size(), 1), std::string());
            queue_->insert(queue_->begin() + (at - 1), BUFFER);
            if (CallBack(0))
                (*queue_)[std::size_t(at - 1)] = BUFFER;
            return finish(at);
        }
        if (ev.control == DEL && DEL) {
            if (r >= 1 && r <= n)
                queue_->erase(queue_->begin() + (r - 1));
            // The same number now selects the row that followed, or the new last row when the last
            // was deleted.
            return finish(r);
        }
        return 0;
    }
    if (ev.control != LBL)
        return 0;

    // BUFFER must hold the current row before CallBack is asked about the cell.
    readSelected();
    if (!queue_->empty() && EditInPlace(ED1, "WORK") == "1") {
        ED1.CL = list_->column();
        // CallBack runs first and fills DRP, FM, FMU and HE, which are passed on only when it
        // allows the edit.
        if (ED1.CL >= 1 && CallBack(ED1.CL) && EditInPlace(ED1, ED1.DRP, ED1.FM, ED1.FMU, ED1.HE) == "1") {
            Display();
            return commonEnding();
        }
    }
    if (ev.number == rt::event::AlertKey) {
        if (ev.keyCode == 0 && list_->zone() == mouseZone::Header) {
            list_->resetZone();
            if (YESSORT && list_->column() >= 1) {
                sortByColumn(list_->column());
                return commonEnding();
            }
            return 0;
        }
        if (queue_->empty())
            return 0;
        if (ev.keyCode == rt::key::Backspace) {
            if (!LOC.empty()) {
                LOC = rt::firstChars(LOC, rt::charCount(LOC) - 1);
                NLOC = int(rt::charCount(LOC));
            }
            locateTyped();
            return 0;
        }
        // Codes below 0x20 are control keys and do not join the search text, which stops growing
        // at 100 characters.
        const char32_t c = ev.param ? char32_t(ev.param) : char32_t(ev.keyCode & 0xFF);
        if (c >= 0x20 && rt::charCount(LOC) < 100) {
            const QString s = QString(QChar(char16_t(c)));
            LOC += s.toStdString();
            NLOC = int(rt::charCount(LOC));
            locateTyped();
            readSelected();
            return 1;
        }
        return 0;
    }
    if (ev.number == rt::event::NewSelection)
        return commonEnding();
    long current = selected();
    // An Accepted event does not end here, so a click on the list leaves the typed search text in
    // place.
    if (ListScroll(ev, *list_, long(queue_->size()), current) && ev.number != rt::event::Accepted)
        return commonEnding();
    ShowPageCounter();
    return 0;
}

} // namespace lib
