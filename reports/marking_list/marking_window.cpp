// The window of the marking list: its set-up from the line's settings, and its events.
#include "reports/marking_list/marking_list.h"

#include "reports/marking_list/level_pages.h"

#include "library/browse/list_actions.h"
#include "library/browse/list_control.h"
#include "library/dialogs/job_state.h"
#include "library/dialogs/run_time_log.h"
#include "library/dialogs/text_window.h"
#include "library/functions/shared_functions.h"
#include "library/search/search_dialogs.h"
#include "reports/executor/job_run.h"
#include "reports/executor/job_time_names.h"
#include "reports/executor/run_output.h"
#include "reports/formula_functions.h"
#include "reports/jobs/executor_queues.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "runtime/windows/list_icons.h"
#include "runtime/windows/window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace reports::marking {

using jobs::LineQueueEntry;

namespace {

constexpr int MaxColumns = 10;
constexpr int LocatorChars = 10;
constexpr int Red = rt::colourNumber(255, 0, 0);
constexpr int Blue = rt::colourNumber(0, 0, 255);
const char* const MarkIcon = "~MARK.ICO";

// Line numbers count from 1 and the queue from 0; the number is not checked, so it must come from
// the block's own lists.
LineQueueEntry& lineAt(int number)
{
    return jobs::executorQueues().LineQueue[std::size_t(number - 1)];
}

// A line that computes a value (not a control line, an HTML line or a table line).
bool valueLine(const LineQueueEntry& line)
{
    const std::string_view typ = rt::clip(line.TYP);
    return rt::blank(line.OPER) && typ != "SELECT" && typ != "END" && typ != "IF" && typ != "ENDIF" &&
           typ != "IFBREAK" && typ != "IFCYCLE" && !typ.starts_with("HTML");
}

bool shownLine(const LineQueueEntry& line)
{
    return valueLine(line) && line.NNO != "N";
}

// A column's width in characters from its picture: a string picture's number, else the width of
// what the picture shows; at most 80.
int pictureWidth(const std::string& picture)
{
    const std::string p(rt::clip(picture));
    int width = 20;
    if (p.size() > 2 && (p[1] == 'S' || p[1] == 's'))
        width = std::atoi(p.c_str() + 2);
    else if (!p.empty())
        width = int(rt::charCount(rt::formatValue("0", p)));
    return std::clamp(width, 1, 80);
}

// Four horizontal units make one average character of the widget's font, so 4 * chars units are
// chars characters wide: 40 units at 7 pixels a character give 70 pixels. Eight vertical units
// make one line.
int unitsAcross(QWidget* w, int units)
{
    return units * QFontMetrics(w->font()).averageCharWidth() / 4;
}
int unitsDown(QWidget* w, int units)
{
    return units * QFontMetrics(w->font()).height() / 8;
}

// A negative number stands for the default colour and leaves its slot in the layout text empty.
std::string colourText(int colour)
{
    return colour < 0 ? std::string() : std::to_string(colour);
}

// Joins the window, the page of records and the marks. Events arrive in run, which moves pages_ or
// changes the marks and then calls show to bring the list in line with both. LevelPages calls back
// into fillRow for each record it reads, so the texts of a row are computed once, at reading,
// while its mark is worked out anew at every show. Every way out goes through finish, which leaves
// the result for the run and closes the window.
class MarkingWindow {
public:
    // The row callback holds this, so the window object must stay where it was built. Levels below
    // type 2 are never keyed, and locating needs a key, hence the locator is switched off for
    // them.
    MarkingWindow(LineQueueEntry& line, executor::LevelReader& reader, jobs::LevelQueueEntry& level)
        : line_(line), level_(level), set_(readMarkingSettings(line.PARAM)), modes_(modeButtons(set_.VID)),
          w_("Просмотр"), pages_(line, reader, level, set_.ROWMAX, [this](MarkRow& row) { fillRow(row); })
    {
        if (level.TYPE < 2)
            set_.NOLC = true;
    }

    void MarkingListSetup();
    void run();

private:
    void place();
    void show();
    void showCounts();
    void setText(int control, const std::string& text);
    void markRow(MarkRow& row) const;
    void fillRow(MarkRow& row);
    void open(bool atBuffer);
    void scroll(int step);
    void locate(const rt::Event& ev);
    void pressSelect();
    void mark();
    void choose();
    void okMarked();
    void update(int request);
    void find();
    void exit();
    void drag(int row);
    void clearLocator();
    bool readCurrent(bool tell);
    void finish(const std::string& result);

    LineQueueEntry& line_;
    jobs::LevelQueueEntry& level_;
    // Must stay declared before modes_ and pages_, which the constructor derives from its VID and
    // ROWMAX.
    MarkingSettings set_;
    ModeButtons modes_;
    rt::Window w_;
    LevelPages pages_;
    std::unique_ptr<lib::ListControl> control_;
    std::vector<int> columns_; // the lines shown in columns 2 ..
    // The marked positions in the order they were marked, which is the order OK runs them in.
    // listed_ holds the same positions for quick lookup, so the two must change together.
    std::vector<std::string> marked_;
    std::vector<int> icons_; // the icons the rows show
    std::map<int, std::string> shownTexts_;
    std::vector<std::vector<std::string>> cells_; // the page's texts, kept for their storage
    std::unordered_set<std::string> listed_;
    // When true, the listed positions are the exceptions and all other records count as marked.
    bool invert_ = false;
    std::string locator_, search_, searchText_;
    int list_ = 0, loc_ = 0, count_ = 0, markedCount_ = 0, font_ = 0, invertButton_ = 0, reset_ = 0,
        select_ = 0, ok_ = 0, insert_ = 0, change_ = 0, delete_ = 0, find_ = 0, exit_ = 0;
    // Set by finish before the window closes, so that the closing events do not turn a choice into
    // an exit.
    bool done_ = false;
};

// Builds the controls and must run before run, since show and the event branches use the control
// numbers and control_ set here.
void MarkingWindow::MarkingListSetup()
{
    const std::string title = executor::TDN(std::to_string(lib::jobState().NC));
    if (!rt::blank(title))
        w_.setTitle(std::string(rt::clip(title)));
    const jobs::BlockQueueEntry& block = executor::jobRun().block;
    std::vector<std::string> headers{"Отметка"};
    // The limit counts the block's lines, not the columns: ten lines of which two are not shown
    // give eight columns.
    for (int p = 0; p < std::min<int>(MaxColumns, block.KDC.K); ++p) {
        const int number = block.KDC.D[std::size_t(p)];
        if (!shownLine(lineAt(number)))
            continue;
        columns_.push_back(number);
        headers.push_back(std::string(rt::clip(executor::TDN(std::to_string(number)))));
    }
    auto controlOf = [](rt::ControlKind kind, std::string text, std::string name, std::string tip = {}) {
        rt::ControlSpec s;
        s.kind = kind;
        s.text = std::move(text);
        s.name = std::move(name);
        s.tip = std::move(tip);
        return s;
    };
    list_ = w_.addList(headers, "?LIST");
    w_.addLabel("Поиск:");
    w_.sameLine();
    loc_ = w_.addEntry("@S10", "?LOC");
    w_.sameLine();
    count_ = w_.addLabel("", "?COUNT");
    w_.sameLine();
    markedCount_ = w_.addLabel("", "?MARKED");
    w_.sameLine();
    font_ = w_.add(controlOf(rt::ControlKind::Button, set_.BLD ? "ж" : "Ж", "?FONT", "Шрифт Ж, не ж"));
    invertButton_ = w_.add(
        controlOf(rt::ControlKind::Button, "Invert", "?INVERT", "Инвертировать отметку\r\nили отметить ВСЕ"));
    w_.sameLine();
    reset_ = w_.add(controlOf(rt::ControlKind::Button, "Сброс", "?RESET", "Сброс отметки"));
    w_.sameLine();
    select_ = w_.add(controlOf(rt::ControlKind::Button, modes_.marks ? "Отметить" : "Выбрать", "?SELECT"));
    w_.sameLine();
    ok_ = w_.add(controlOf(rt::ControlKind::Button, "OK", "?OK", "Ok для отмеченных"));
    w_.sameLine();
    insert_ = w_.addButton("Добавить", "?INSERT");
    w_.sameLine();
    change_ = w_.addButton("Изменить", "?CHANGE");
    w_.sameLine();
    delete_ = w_.addButton("Удалить", "?DELETE");
    w_.sameLine();
    find_ = w_.add(controlOf(rt::ControlKind::Button, "Найти", "?FIND",
                             "Найти - задать фильтр и найти\r\nВсе - отменить заданный фильтр"));
    w_.sameLine();
    exit_ = w_.add(controlOf(rt::ControlKind::Button, "Выход", "?EXIT", "Exit\r\nОтменить"));
    // The entry only displays the locator; the typing itself arrives as alert keys of the list.
    w_.disable(loc_);

    // The slots are bold, background, text, selected text and selected background. Bold with
    // default colours gives "0,B,,,,".
    lib::ApplyListLayout(w_, list_,
                         std::string("0,") + (set_.BLD ? "B" : "") + "," + colourText(set_.BG) + "," +
                             colourText(set_.FG) + "," + colourText(set_.SFG) + "," + colourText(set_.SBG),
                         "FONT");
    for (int b : {select_})
        if (!modes_.select)
            w_.disable(b);
    if (!modes_.invert)
        w_.disable(invertButton_);
    if (!modes_.reset)
        w_.disable(reset_);
    if (!modes_.ok)
        w_.disable(ok_);
    for (int b : {insert_, change_, delete_})
        if (!modes_.updates)
            w_.disable(b);
    if (rt::blank(line_.FINDBR))
        w_.disable(find_);
    w_.setColours(find_, Blue);

    control_ = std::make_unique<lib::ListControl>(w_, list_, true);
    lib::alertLocatorKeys(w_, list_, true);
    w_.alert(rt::key::MouseLeft2, list_);
    w_.setDraggable(list_);
    // Icon number 1 is the value MICON takes for a record that counts as marked.
    rt::setListIcon(w_, list_, 1, MarkIcon);

    // Sizes: the rows and characters asked for, from the list's type.
    auto* tree = qobject_cast<QTreeWidget*>(w_.control(list_));
    if (tree) {
        tree->setColumnWidth(0, unitsAcross(tree, 10));
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const LineQueueEntry& l = lineAt(columns_[c]);
            const int chars = pictureWidth(l.FRM);
            tree->setColumnWidth(int(c) + 1, unitsAcross(tree, 4 * chars));
            const bool text = l.FRM.size() > 1 && (l.FRM[1] == 'S' || l.FRM[1] == 's');
            const std::string just = rt::upperText(rt::clip(l.JAST));
            Qt::Alignment align = text || just.empty() || just == "L" ? Qt::AlignLeft
                                  : just == "C"                       ? Qt::AlignHCenter
                                                                      : Qt::AlignRight;
            // A heading wider than its column is aligned left so that its beginning stays
            // readable. The alignment set here is that of the heading only.
            if (int(rt::charCount(headers[c + 1])) > chars)
                align = Qt::AlignLeft;
            tree->headerItem()->setTextAlignment(int(c) + 1, align);
        }
        // Room for at least ten rows is kept even when the page holds fewer, with two more lines
        // added to the rows.
        tree->setMinimumHeight(unitsDown(tree, 8 * (std::max(10, pages_.pageRows()) + 2)));
        tree->setMinimumWidth(unitsAcross(tree, 4 * set_.COLMAX));
    }
}

// Centres or fixes each direction separately; any other setting keeps the coordinate the frame
// already has. A frame 600 wide in a parent of 1000 is centred at 200, while one of 1200 would
// come to -100 and is moved to 0, so its left edge stays reachable.
void MarkingWindow::place()
{
    QWidget* frame = w_.frame();
    QWidget* parent = frame->parentWidget();
    const int pw = parent ? parent->width() : frame->screen()->availableGeometry().width();
    const int ph = parent ? parent->height() : frame->screen()->availableGeometry().height();
    int x = frame->x(), y = frame->y();
    if (set_.XDCF.starts_with("C"))
        x = (pw - frame->width()) / 2;
    else if (set_.XDCF.starts_with("F"))
        x = unitsAcross(w_.widget(), set_.XFIX);
    if (set_.YDCF.starts_with("C"))
        y = (ph - frame->height()) / 2;
    else if (set_.YDCF.starts_with("F"))
        y = unitsDown(w_.widget(), set_.YFIX);
    frame->move(std::max(0, x), std::max(0, y));
}

// The letter shows whether the position is listed, the icon whether the record counts. Inverted, a
// listed record has "V" and no icon, and an unlisted one has the icon and no letter.
void MarkingWindow::markRow(MarkRow& row) const
{
    row.MARKP = listed_.contains(row.BRPOS) ? "V" : "";
    row.MICON = (row.MARKP == "V") != invert_ ? 1 : 0;
}

// The row of the record just read: its lines with an empty operation or GET run in order, each
// shown line giving the next value.
void MarkingWindow::fillRow(MarkRow& row)
{
    markRow(row);
    // The values go into the texts the row had (a row read again keeps their storage).
    std::size_t shown = 0;
    const jobs::BlockQueueEntry& block = executor::jobRun().block;
    // All of the block's lines are passed, not just the first ten, because a line that is not
    // shown may still compute something for a later one. P can therefore hold more values than
    // there are columns; both follow the same line order, so show takes the leading ones.
    for (int p = 0; p < block.KDC.K; ++p) {
        const int number = block.KDC.D[std::size_t(p)];
        LineQueueEntry& l = lineAt(number);
        if (!valueLine(l) && l.OPER != "GET")
            continue;
        executor::RunLine(number);
        if (shownLine(l) && shown < std::size_t(MaxColumns)) {
            const std::vector<executor::ColumnEntry>& columns = executor::runOutput().ColumnQueue;
            if (shown == row.P.size())
                row.P.emplace_back();
            // RunLine leaves its text in the column entry of the same number; a line without an
            // entry gives an empty cell instead of the text of the record that used this row
            // before.
            if (number >= 1 && std::size_t(number) <= columns.size())
                row.P[shown].assign(columns[std::size_t(number - 1)].TVAL);
            else
                row.P[shown].clear();
            ++shown;
        }
    }
    // Drops values left over from an earlier use of the row.
    row.P.resize(shown);
}

void MarkingWindow::show()
{
    // The texts go into storage kept from page to page: a page step allocates no cell of its own.
    std::vector<std::vector<std::string>>& rows = cells_;
    rows.resize(pages_.rows.size());
    for (std::size_t i = 0; i < pages_.rows.size(); ++i) {
        MarkRow& r = pages_.rows[i];
        // Marks may have changed since the row was read, so they are refreshed here without
        // reading the record again.
        markRow(r);
        std::vector<std::string>& cells = rows[i];
        cells.resize(columns_.size() + 1);
        cells[0] = r.MARKP;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (c < r.P.size())
                cells[c + 1].assign(rt::clip(r.P[c]));
            else
                cells[c + 1].clear();
        }
    }
    // Replacing the texts in place is tried first; only when that is refused are the rows set
    // anew, and then the remembered icons must be forgotten as well, or the loop below would take
    // them for still shown.
    if (!control_->replaceTexts(rows)) {
        w_.setRows(list_, rows);
        icons_.assign(rows.size(), 0); // rows set anew show no icons
    }
    icons_.resize(rows.size(), 0);
    for (std::size_t i = 0; i < pages_.rows.size(); ++i)
        if (icons_[i] != pages_.rows[i].MICON)
            rt::setCellIcon(w_, list_, int(i) + 1, 1, icons_[i] = pages_.rows[i].MICON);
    if (pages_.current > 0)
        w_.setChoice(list_, pages_.current);
    // The thumb always returns to the middle, so that the next drag tells a direction: scroll
    // compares the dragged place with 50.
    control_->setThumb(50);
    showCounts();
}

void MarkingWindow::showCounts()
{
    const long count = pages_.count();
    // Inverted, the marked ones are the rest: 20 records with 3 listed give 17. A keyed level has
    // no count, so the result is 0 or less and the text stays empty.
    const long marked = invert_ ? std::max(0L, count) - long(listed_.size()) : long(listed_.size());
    setText(count_, std::string(level_.TYPE == 1 ? "Кол-во :" : "Кол(Key) :") +
                        (count >= 0 ? " " + std::to_string(count) : std::string()));
    setText(markedCount_, marked >= 1 ? "Отмечено: " + std::to_string(marked) : std::string());
    setText(loc_, locator_);
}

// A text shown only when it changed: the page steps leave the counters as they were. The texts of
// these controls are set here only, so what was set last is what the window shows.
void MarkingWindow::setText(int control, const std::string& text)
{
    const auto [it, added] = shownTexts_.try_emplace(control);
    if (added || it->second != text)
        w_.setText(control, it->second = text);
}

// Joins the line's own filter with the one from the search dialog, so a search narrows the level
// and never widens it. If the reading cannot be opened, the error is recorded and the page is left
// empty with no current row.
void MarkingWindow::open(bool atBuffer)
{
    const int rc = pages_.reopen(lib::MkEXP(line_.VFILTER, "and", search_));
    if (rc != 0) {
        rt::currentBindings().setError(rc);
        lib::setERR("Open(VIEW) " + line_.FNAME + " " + lib::ERR_(""));
        pages_.rows.clear();
        pages_.current = 0;
        return;
    }
    if (atBuffer)
        pages_.atBuffer();
    else
        pages_.top();
}

void MarkingWindow::clearLocator()
{
    locator_.clear();
}

void MarkingWindow::scroll(int step)
{
    clearLocator();
    // The user may have moved the bar since the last step, so the page takes over the window's
    // choice before it moves.
    if (const int c = w_.choice(list_); c > 0 && c <= int(pages_.rows.size()))
        pages_.current = c;
    switch (step) {
    case lib::listEvent::ScrollUp:
        pages_.scrollUp();
        break;
    case lib::listEvent::ScrollDown:
        pages_.scrollDown();
        break;
    case lib::listEvent::PageUp:
        pages_.pageUp();
        break;
    case lib::listEvent::PageDown:
        pages_.pageDown();
        break;
    case lib::listEvent::ScrollTop:
        pages_.top();
        break;
    case lib::listEvent::ScrollBottom:
        pages_.bottom();
        break;
    case lib::listEvent::ScrollDrag: {
        // 0 and 100 are the two ends. Between them only the side of the middle counts, so a drag
        // to 70 goes one page down and one to 20 goes one page up.
        const int to = control_->draggedTo();
        if (to <= 0)
            pages_.top();
        else if (to >= 100)
            pages_.bottom();
        else if (to >= 50)
            pages_.pageDown();
        else
            pages_.pageUp();
        break;
    }
    default:
        break;
    }
    show();
}

// The typed text goes into the first key item without a value; the further ones are cleared
// toward the start of their order, so the list stands on the first record at or after the text.
void MarkingWindow::locate(const rt::Event& ev)
{
    if (set_.NOLC || pages_.rows.empty() || !pages_.keyed())
        return;
    if (!lib::editTypedText(locator_, ev, LocatorChars))
        return;
    // Fills all key fields from their items first; the loop then overwrites only the table fields
    // whose item has no value. With items fixed, free, free and the typed text "IV", the first
    // free field gets "IV" and the second its lowest value, or its highest when it is descending.
    executor::SetKeyFields(line_.QC);
    bool first = true;
    for (const jobs::ItemQueueEntry& item : line_.QC) {
        if (!rt::blank(item.SOP) || item.AF.kind != FieldTarget::Kind::TableField || !item.AF.record)
            continue;
        if (first) {
            item.AF.set(locator_);
            first = false;
        } else if (item.AD == "-") {
            item.AF.record->setHighest(item.AF.field);
        } else {
            item.AF.record->setLowest(item.AF.field);
        }
    }
    pages_.atBuffer();
    // With nothing found around the text, the end of the level is shown instead of an empty list.
    if (pages_.rows.empty())
        pages_.bottom();
    show();
}

// Puts the current row's record into the table's buffer, which choosing, updating and dragging
// rely on. A page without a current row gives false with no message; tell concerns only a record
// that can no longer be read.
bool MarkingWindow::readCurrent(bool tell)
{
    if (pages_.current < 1 || pages_.current > int(pages_.rows.size()))
        return false;
    const int rc = pages_.readRecord(pages_.rows[std::size_t(pages_.current - 1)].BRPOS);
    if (rc != 0 && tell)
        lib::MsgBX(std::to_string(rc) + " Эта запись удалена!");
    return rc == 0;
}

void MarkingWindow::finish(const std::string& result)
{
    // B[0] carries "1" when the list was left by choosing or by OK, and an empty text when it was
    // left by exit.
    lib::runState().B[0] = result;
    done_ = true;
    w_.close();
}

void MarkingWindow::pressSelect()
{
    // A double click in the list comes here too, past the button itself, so its state has to be
    // tested.
    if (!modes_.select || !w_.enabled(select_))
        return;
    if (modes_.marks)
        mark();
    else
        choose();
}

void MarkingWindow::mark()
{
    if (const int c = w_.choice(list_); c > 0 && c <= int(pages_.rows.size()))
        pages_.current = c;
    if (pages_.current < 1)
        return;
    // A reference into the page's rows: it must not be used after scrollDown, which may drop that
    // row.
    const std::string& position = pages_.rows[std::size_t(pages_.current - 1)].BRPOS;
    if (listed_.erase(position)) {
        marked_.erase(std::find(marked_.begin(), marked_.end(), position));
    } else {
        listed_.insert(position);
        marked_.push_back(position);
    }
    // Moving on after each mark lets repeated presses mark successive records.
    pages_.scrollDown();
    show();
}

void MarkingWindow::choose()
{
    if (const int c = w_.choice(list_); c > 0 && c <= int(pages_.rows.size()))
        pages_.current = c;
    // The chosen record must be in the buffer when the list closes; if it has been deleted, the
    // user is told and the window stays open.
    if (!readCurrent(true))
        return;
    finish("1");
}

// Runs the block's lines for one marked record: its LOOKUP lines, then the lines that compute,
// get or add.
void runMarkedRecord()
{
    // Expects the marked record to be in the table's buffer already. Hidden lines run as well,
    // since only the kind of line is tested here.
    const jobs::BlockQueueEntry& block = executor::jobRun().block;
    for (int number : block.KDL.numbers())
        executor::RunLine(number);
    for (int number : block.KDC.numbers()) {
        const LineQueueEntry& l = lineAt(number);
        if (valueLine(l) || l.OPER == "GET" || l.OPER == "ADD" || l.OPER == "APPEND")
            executor::RunLine(number);
    }
}

// Runs the block's lines for each marked record and closes the list. Without marks nothing
// happens, except in mode 7, where nothing can be marked and OK simply closes with "1".
void MarkingWindow::okMarked()
{
    if (pages_.rows.empty() || (!invert_ && marked_.empty())) {
        if (rt::clip(set_.VID) == "7")
            finish("1");
        return;
    }
    // The unlisted positions are gathered completely before any line runs, because the walk and
    // the later reads by position use the same table and would disturb each other.
    if (invert_) {
        std::vector<std::string> all;
        pages_.forEachRecord([&](const std::string& position) {
            if (!listed_.contains(position))
                all.push_back(position);
        });
        marked_ = std::move(all);
    }
    // A record that can no longer be read is passed over without a message, and the others still
    // run.
    for (const std::string& position : marked_)
        if (pages_.readRecord(position) == 0)
            runMarkedRecord();
    finish("1");
}

// The request is 1 to insert, 2 to change and 3 to delete. An empty page allows only inserting,
// from a cleared record; otherwise the current record is read first, and a failed read stops a
// change or a deletion but not an insertion.
void MarkingWindow::update(int request)
{
    rt::TableCopy& table = pages_.table();
    if (pages_.rows.empty()) {
        if (request != 1)
            return;
        table.record().clear();
    } else if (!readCurrent(request != 1) && request != 1) {
        return;
    }
    // Taken before the procedure runs, since reopening a level without a key makes a new view that
    // has to be led back to this row.
    const std::string place =
        pages_.rows.empty() ? std::string() : pages_.rows[std::size_t(pages_.current - 1)].place;
    // For the table AA15 and no procedure in the settings, this is "UPAA15".
    const std::string name = rt::blank(set_.UPDID) ? "UP" + line_.FNAME : set_.UPDID;
    static const char* const actions[] = {"", "INS", "CHA", "DEL"};
    // Any answer but "OK" leaves the page as it is and only returns the focus to the list.
    if (executor::callFormula("ExeProc", {actions[request], name}) != "OK") {
        w_.select(list_);
        return;
    }
    // A keyed level is read again around the key values now in the record buffer. A level without
    // a key is reopened, which also counts its records again, and returns to the remembered place,
    // or to the top if there was none.
    if (pages_.keyed()) {
        pages_.atBuffer();
    } else if (pages_.reopen(lib::MkEXP(line_.VFILTER, "and", search_)) == 0) {
        place.empty() ? pages_.top() : pages_.atPlace(place);
    }
    show();
}

// Leaving the dialog without "1" changes nothing. A new filter drops all marks, since otherwise OK
// would also run for records the list no longer shows. The button stays red while a filter holds,
// and an empty result removes the filter.
void MarkingWindow::find()
{
    std::string result;
    if (lib::SearchExpressionDialog(searchText_, &result, line_.FINDBR) != "1")
        return;
    search_ = std::string(rt::clip(result));
    w_.setColours(find_, search_.empty() ? Blue : Red);
    listed_.clear();
    marked_.clear();
    invert_ = false;
    clearLocator();
    open(false);
    show();
}

// Leaves nothing of the last record behind: the buffer is cleared, ERR is "1" and the result is
// empty, which is how leaving differs from a choice.
void MarkingWindow::exit()
{
    pages_.table().record().clear();
    lib::setERR("1");
    finish("");
}

// The dragged row becomes current and its record is read, so that a formula can work on that
// record. Without a formula the row's first value is dragged.
void MarkingWindow::drag(int row)
{
    if (row < 1 || row > int(pages_.rows.size()))
        return;
    pages_.current = row;
    if (!readCurrent(true))
        return;
    const std::string formula = lib::T_("-1", "");
    const std::string text = rt::blank(formula) ? (pages_.rows[std::size_t(row - 1)].P.empty()
                                                       ? std::string()
                                                       : pages_.rows[std::size_t(row - 1)].P[0])
                                                : CALC(formula, "");
    w_.drag(list_, std::string(rt::clip(text)));
}

// Handles events until the window has closed. List events end with continue, so the button
// branches below see only Accepted events of other controls.
void MarkingWindow::run()
{
    rt::Event ev;
    while (w_.next(ev)) {
        if (ev.number == rt::event::OpenWindow) {
            place();
            executor::JobRun& jr = executor::jobRun();
            bool startAtRecord = false;
            // A saved request of 4 asks to start at the record whose key values are in the buffer.
            // It is used up here, so it works once; if no such record is found, the list starts at
            // the top.
            if (jr.savedRequest == 4 && pages_.keyed()) {
                startAtRecord = pages_.table().get(line_.HKEY) == 0;
                jr.savedRequest = 0;
            }
            open(startAtRecord);
            show();
            w_.select(list_);
            continue;
        }
        if (ev.number == rt::event::CloseDown) {
            // Closing the whole program also asks the job to stop, before the list is left as by
            // exit.
            lib::jobState().STOPPROCESS = 2;
            if (!done_)
                exit();
            continue;
        }
        if (ev.number == rt::event::CloseWindow) {
            if (!done_)
                exit();
            continue;
        }
        if (ev.control == list_) {
            switch (ev.number) {
            case rt::event::NewSelection:
                if (const int c = w_.choice(list_); c > 0)
                    pages_.current = c;
                clearLocator();
                showCounts();
                break;
            case lib::listEvent::ScrollUp:
            case lib::listEvent::ScrollDown:
            case lib::listEvent::PageUp:
            case lib::listEvent::PageDown:
            case lib::listEvent::ScrollTop:
            case lib::listEvent::ScrollBottom:
            case lib::listEvent::ScrollDrag:
                scroll(ev.number);
                break;
            case rt::event::Drag:
                drag(ev.param);
                break;
            case rt::event::Accepted:
                break;
            case rt::event::AlertKey:
                if (ev.keyCode == rt::key::MouseLeft2) {
                    // A double click counts as the select button only with the locator on, rows on
                    // the page, a mode of 1 or more and the pointer off the heading.
                    if (!set_.NOLC && !pages_.rows.empty() && lib::textNumber(set_.VID) >= 1 &&
                        control_->zone() != lib::mouseZone::Header)
                        pressSelect();
                } else if (lib::isScrollKey(ev.keyCode)) {
                    const int k = ev.keyCode;
                    // Home goes to the top with or without Ctrl; the scroll keys not named here go
                    // to the bottom.
                    scroll(k == rt::key::Up         ? lib::listEvent::ScrollUp
                           : k == rt::key::Down     ? lib::listEvent::ScrollDown
                           : k == rt::key::PageUp   ? lib::listEvent::PageUp
                           : k == rt::key::PageDown ? lib::listEvent::PageDown
                           : k == rt::key::Home || k == rt::key::Ctrl + rt::key::Home
                               ? lib::listEvent::ScrollTop
                               : lib::listEvent::ScrollBottom);
                } else {
                    // Every other alert key is offered to the locator.
                    locate(ev);
                }
                break;
            default:
                break;
            }
            continue;
        }
        if (ev.number != rt::event::Accepted)
            continue;
        if (ev.control == select_) {
            pressSelect();
        } else if (ev.control == ok_) {
            okMarked();
        } else if (ev.control == invertButton_) {
            // Only the flag turns over; the listed positions stay. With 2 records listed, a press
            // makes all but those 2 count as marked, and a second press brings the 2 back.
            invert_ = !invert_;
            show();
        } else if (ev.control == reset_) {
            // With an empty page the marks are kept.
            if (!pages_.rows.empty()) {
                listed_.clear();
                marked_.clear();
                invert_ = false;
            }
            show();
            if (!pages_.rows.empty())
                setText(markedCount_, "");
        } else if (ev.control == insert_) {
            update(1);
        } else if (ev.control == change_) {
            update(2);
        } else if (ev.control == delete_) {
            update(3);
        } else if (ev.control == find_) {
            find();
        } else if (ev.control == font_) {
            rt::Font f = w_.font(list_);
            // The button's letter names the style the next press gives, so it changes together
            // with the font.
            const bool bold = w_.text(font_) == "Ж";
            f.style = bold ? rt::fontStyle::Bold : rt::fontStyle::Regular;
            w_.setFont(list_, f);
            w_.setText(font_, bold ? "ж" : "Ж");
        } else if (ev.control == exit_) {
            exit();
        }
    }
}

} // namespace

// Runs the list for the innermost open level and returns when its window has closed. A level not
// over a table, or one of type 0, gets a message and no window.
void MarkingList(LineQueueEntry& line)
{
    executor::JobRun& run = executor::jobRun();
    jobs::LevelQueueEntry& level = jobs::executorQueues().LevelQueue.back();
    // Cleared first, so that after the list "1" in ERR can only come from this run and not from an
    // earlier one.
    lib::setERR("");
    executor::LevelReader* reader = run.readers.empty() ? nullptr : run.readers.back().get();
    if (line.VID != HandleVid::Table || !reader || !reader->table) {
        lib::SetTEMP("RTMESS", "BROWSE(" + line.FNAME + "): список отметки строится только над таблицей");
        return;
    }
    if (level.TYPE == 0) {
        const std::string title = executor::TDN(std::to_string(lib::jobState().NC));
        lib::setERR("Ош: Нет Browse для ASCCI\\DOS! " + std::string(rt::clip(title)));
        return;
    }
    executor::RunOutput& out = executor::runOutput();
    out.markingList = true;
    {
        // The block makes sure the window is gone before the markingList flag is taken back.
        MarkingWindow window(line, *reader, level);
        window.MarkingListSetup();
        window.run();
    }
    out.markingList = false;
}

// An empty function takes the list away from the run loop again.
void installMarkingList(bool on)
{
    executor::setMarkingList(on ? std::function<void(LineQueueEntry&)>(MarkingList)
                                : std::function<void(LineQueueEntry&)>());
}

} // namespace reports::marking
