/*
 * Gives list windows their keys, popup menu, scrolling, typed search and a layout read from text.
 * alertActionKeys and alertLocatorKeys ask for the keys that BrowseActionCode, isScrollKey and
 * isLocatorKey later recognise, so these sets must change together. BrowseActionCode turns a key
 * or right click into an action code, while editTypedText builds the search text that
 * locatorNotBelow compares with a row. Layout text loses its line breaks and goes by its keyword
 * to the window, font or header part. Nothing is remembered here between calls: state lives in the
 * window, the ListControl and the caller's variables.
 */
#include "library/browse/list_actions.h"

#include "library/browse/list_columns.h"
#include "library/browse/list_control.h"
#include "runtime/threads/events.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

namespace lib {

namespace {

// Cuts at any one of the separator characters and keeps empty parts, so positions hold: "a,,b"
// gives "a", "" and "b". An empty text gives one empty part.
std::vector<std::string> split(const std::string& text, const std::string& separators)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

std::string trimmed(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    return std::string(rt::clip(s.substr(b)));
}

// A missing or unreadable element gives 0, which the callers take as "not given".
int number(const std::vector<std::string>& e, std::size_t i)
{
    return i < e.size() ? std::atoi(trimmed(e[i]).c_str()) : 0;
}

// A placeholder: a text in angle brackets that holds no closing tag.
bool placeholder(const std::string& s)
{
    return !s.empty() && s[0] == '<' && s.find("</") == std::string::npos;
}

// The style of the style letters: each of up to five letters adds its value.
int styleOf(const std::string& letters)
{
    int style = 0;
    for (std::size_t i = 0; i < letters.size() && i < 5; ++i) {
        switch (std::toupper(static_cast<unsigned char>(letters[i]))) {
        case 'T':
            style += rt::fontStyle::Thin;
            break;
        case 'R':
            style += rt::fontStyle::Regular;
            break;
        case 'B':
            style += rt::fontStyle::Bold;
            break;
        case 'I':
            style += rt::fontStyle::Italic;
            break;
        case 'U':
            style += rt::fontStyle::Underline;
            break;
        case 'S':
            style += rt::fontStyle::StrikeOut;
            break;
        default:
            // The first unknown letter ends the reading but keeps what was added so far, so "B?I"
            // is bold only.
            return style;
        }
    }
    return style;
}

// Dialog units of the list's font: 4 across to a character's mean width, 8 down to its height.
int unitsAcross(QWidget* w, int units)
{
    // Multiplying before dividing keeps the fraction: 10 units at a mean width of 7 give 70 / 4 =
    // 17 pixels, whereas 7 / 4 first would give 10.
    return units * QFontMetrics(w->font()).averageCharWidth() / 4;
}
int unitsDown(QWidget* w, int units)
{
    return units * QFontMetrics(w->font()).height() / 8;
}

// Reads four numbers from position `first`: rows, columns, left and top. When all are 0 the window
// stays untouched and the result is false, which ApplyListLayout reports as an empty text.
bool applyWindowPart(rt::Window& window, int list, const std::vector<std::string>& e, std::size_t first)
{
    const int rows = number(e, first), columns = number(e, first + 1), left = number(e, first + 2),
              top = number(e, first + 3);
    if (rows == 0 && columns == 0 && left == 0 && top == 0)
        return false;
    QWidget* frame = window.frame();
    QWidget* body = window.widget();
    int width = frame->width(), height = frame->height();
    // Rows beyond 15 are added to the present height, one text line each, so 20 rows add five
    // lines. Columns only set a least width and never shrink the frame.
    if (rows > 15)
        height += unitsDown(body, 8 * (rows - 15));
    if (columns > 0 && width < unitsAcross(body, 4 * columns))
        width = unitsAcross(body, 4 * columns);
    frame->resize(width, height);
    if (QWidget* parent = frame->parentWidget()) {
        // Centred in the parent unless a position is given. Positions count characters and lines
        // from 1: left 1 is pixel 0, left 11 is 40 units. Negative results are raised to 0 so that
        // the top left corner stays in view.
        int x = (parent->width() - width) / 2, y = (parent->height() - height) / 2;
        if (left > 0)
            x = unitsAcross(body, (left - 1) * 4);
        if (top > 0)
            y = unitsDown(body, (top - 1) * 8);
        frame->move(std::max(0, x), std::max(0, y));
    }
    (void)list;
    return true;
}

void applyFontPart(rt::Window& window, int list, const std::vector<std::string>& e)
{
    rt::Font f;
    f.size = number(e, 0);
    if (e.size() > 1)
        f.style = styleOf(trimmed(e[1]));
    // The order in the text is size, style, background, text, selected text, selected background,
    // so the background stands before the text colour. A colour of 0 counts as not given.
    const int text = number(e, 3), back = number(e, 2), selText = number(e, 4), selBack = number(e, 5);
    if (text)
        f.colour = text;
    if (f.size || f.style || text)
        window.setFont(list, f);
    // setColours takes all four colours at once, so the text colour is passed again here;
    // otherwise the default would be handed over in its place.
    if (back || selText || selBack)
        window.setColours(list, text ? text : rt::DefaultColour, back ? back : rt::DefaultColour,
                          selText ? selText : rt::DefaultColour, selBack ? selBack : rt::DefaultColour);
}

// Deals the elements out to the tree's columns from left to right and returns how many columns
// were set, those hidden by their own element included. Columns left without an element are hidden
// and not counted. A control that is not a tree gives 0.
int applyHeaders(rt::Window& window, int list, std::string description, const std::string& keyword,
                 std::vector<std::pair<int, std::string>>* fields, std::vector<LayoutColumn>* described)
{
    auto* tree = qobject_cast<QTreeWidget*>(window.control(list));
    if (!tree)
        return 0;
    if (keyword == "HEADBR") {
        std::size_t at;
        while ((at = description.find("~~")) != std::string::npos)
            description.replace(at, 2, "~");
    }
    std::vector<std::string> elements;
    // Blank elements are dropped, so a doubled separator neither leaves a gap nor shifts the
    // columns after it.
    for (auto& s : split(description, "~\t"))
        if (!trimmed(s).empty())
            elements.push_back(s);
    const bool named = keyword != "HEAD1";
    int set = 0;
    std::size_t next = 0;
    for (int col = 0; col < tree->columnCount(); ++col) {
        if (next >= elements.size()) {
            tree->headerItem()->setText(col, {});
            tree->setColumnHidden(col, true);
            continue;
        }
        // The element is used up before the HEADBR test below, so the first one still belongs to
        // column 1 although that column is skipped. HEAD1 elements carry no field name; the empty
        // part put in front gives every keyword the same positions: field, header, picture, flag,
        // width.
        auto parts = split(elements[next++], ",");
        if (!named)
            parts.insert(parts.begin(), std::string());
        if (keyword == "HEADBR" && col == 0)
            continue; // column 1 keeps its header
        const std::string field = trimmed(parts[0]);
        std::string head = parts.size() > 1 ? std::string(rt::clip(parts[1])) : std::string();
        std::string picture = parts.size() > 2 ? trimmed(parts[2]) : std::string();
        const std::string flag = parts.size() > 3 ? trimmed(parts[3]) : std::string();
        const int width = number(parts, 4);
        if (picture.empty())
            picture = "@S255";
        // Recorded before the hidden test, so the caller also learns the fields of hidden columns.
        // Column numbers count from 1.
        if (fields && keyword == "HEADBR" && !field.empty())
            fields->push_back({col + 1, rt::upperText(field)});
        // Only the text before the first underscore is shown. An empty header or a lone "_" hides
        // the column, while "_abc" leaves it visible with a blank title.
        const std::size_t bar = head.find('_');
        const bool hidden = head.empty() || trimmed(head) == "_";
        const std::string shown = hidden                     ? std::string()
                                  : bar == std::string::npos ? head
                                                             : head.substr(0, bar);
        if (described)
            described->push_back({col + 1, named ? field : std::string(), shown, picture});
        if (hidden) {
            tree->headerItem()->setText(col, {});
            tree->setColumnHidden(col, true);
            ++set;
            continue;
        }
        // Up to and with the first underscore, or the whole trimmed header.
        const int chars =
            bar == std::string::npos ? int(rt::charCount(trimmed(head))) : int(rt::charCount(shown)) + 1;
        // Four units a character plus 4 of margin: a header "Name_x" counts 5 characters and gives
        // 24 units, and a given width of 10 gives 44.
        const int units = width > 0 ? 4 * width + 4 : 4 * chars + 4;
        tree->setColumnHidden(col, false);
        tree->headerItem()->setText(col, QString::fromStdString(shown));
        // A column is never narrower than its title, whatever width the description gives it.
        setColumnUnits(window, list, col + 1, units);
        // The picture's second character decides: "@s50" puts the title on the left, "@n-15.2" on
        // the right. The default "@S255" counts as text.
        const bool text = picture.size() > 1 && std::toupper(static_cast<unsigned char>(picture[1])) == 'S';
        tree->headerItem()->setTextAlignment(col, text ? Qt::AlignLeft : Qt::AlignRight);
        // The one further column attribute a flag switches on: the user may resize the column.
        tree->header()->setSectionResizeMode(col,
                                             flag.empty() ? QHeaderView::Fixed : QHeaderView::Interactive);
        ++set;
    }
    return set;
}

} // namespace

// These are the four keys that BrowseActionCode decodes; one added there must be asked for here as
// well.
void alertActionKeys(rt::Window& window, int list)
{
    window.alert(rt::key::Insert, list);
    window.alert(rt::key::Delete, list);
    window.alert(rt::key::Ctrl + rt::key::Enter, list);
    window.alert(rt::key::MouseLeft2, list);
}

void alertLocatorKeys(rt::Window& window, int list, bool paged)
{
    if (paged) {
        for (int k : {rt::key::Up, rt::key::Down, rt::key::PageUp, rt::key::PageDown, rt::key::Home,
                      rt::key::End, rt::key::Ctrl + rt::key::Home, rt::key::Ctrl + rt::key::End})
            window.alert(k, list);
    }
    window.alert(rt::key::Backspace, list);
    // The codes of small Latin letters are left out, as in isLocatorKey; letters come as capital
    // codes, with or without Shift.
    for (int c = 0x20; c < 0x7F; ++c) {
        if (c >= 'a' && c <= 'z')
            continue;
        window.alert(c, list);
        window.alert(c + rt::key::Shift, list);
    }
    // The Unicode block from А to я is contiguous, but Ё and ё lie outside it and need their own
    // two calls.
    for (int c = 0x410; c <= 0x44F; ++c)
        window.alert(c, list);
    window.alert(0x401, list);
    window.alert(0x451, list);
}

void prepareListButtons(rt::Window& window, int noUpdate, int insert, int change, int erase, int select)
{
    // 1 hides all three editing buttons; 2 hides insert and delete but keeps the change button
    // under a viewing title. Other values leave the buttons as they are.
    if (noUpdate == 1 || noUpdate == 2) {
        for (int b : {insert, erase})
            if (b)
                window.hide(b);
        if (change) {
            if (noUpdate == 1)
                window.hide(change);
            else
                window.setText(change, "Смотреть");
        }
    }
    // Enter should pick the row in a selecting window, so the default moves to the select button
    // and is taken from the change button.
    if (select) {
        if (auto* b = qobject_cast<QPushButton*>(window.control(select)))
            b->setDefault(true);
        if (change)
            if (auto* b = qobject_cast<QPushButton*>(window.control(change)))
                b->setDefault(false);
    }
}

// The same eight keys that alertLocatorKeys asks for when `paged` is set.
bool isScrollKey(int k)
{
    switch (k) {
    case rt::key::Up:
    case rt::key::Down:
    case rt::key::PageUp:
    case rt::key::PageDown:
    case rt::key::Home:
    case rt::key::End:
    case rt::key::Ctrl + rt::key::Home:
    case rt::key::Ctrl + rt::key::End:
        return true;
    default:
        return false;
    }
}

namespace {

// Writes one to three bytes, so the code must be below 0x10000. Д, 0x414, becomes D0 94.
void appendUtf8(std::string& s, char32_t c)
{
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Bytes of the form 10xxxxxx continue a character, so removal goes on up to and including its lead
// byte: for Д first 94, then D0. An empty text is left alone.
void dropLastChar(std::string& s)
{
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80)
            break;
    }
}

} // namespace

bool isLocatorKey(int k)
{
    const auto printable = [](int c) { return c >= 0x20 && c < 0x7F && !(c >= 'a' && c <= 'z'); };
    return k == rt::key::Backspace || printable(k) || (k > rt::key::Shift && printable(k - rt::key::Shift)) ||
           (k >= 0x410 && k <= 0x44F) || k == 0x401 || k == 0x451;
}

// Cuts the value to as many characters as were typed and ignores case, so "Петров" is not below
// "пе", while "Орлов" is. Numeric columns compare the leading numbers instead.
bool locatorNotBelow(const std::string& value, const std::string& typed, bool numeric)
{
    if (numeric)
        return rt::leadingDouble(value) >= rt::leadingDouble(typed);
    return rt::compareText(rt::upperText(rt::firstChars(value, rt::charCount(typed))),
                           rt::upperText(typed)) >= 0;
}

bool editTypedText(std::string& text, const rt::Event& ev, std::size_t limit)
{
    // Backspace counts as handled even when the text is already empty.
    if (ev.keyCode == rt::key::Backspace) {
        dropLastChar(text);
        return true;
    }
    // The event's own character is preferred. The fallback keeps only the low byte of the key
    // code, which drops higher bits such as a modifier; a result below 0x20 is not a character and
    // is refused.
    const char32_t c = ev.param ? char32_t(ev.param) : char32_t(ev.keyCode & 0xFF);
    if (c < 0x20)
        return false;
    // At the limit the character is dropped, yet the key still counts as handled.
    if (rt::charCount(text) < limit)
        appendUtf8(text, c);
    return true;
}

// Builds the menu text and, in step with it, one code digit per entry. An entry that cannot be
// used is marked with "~" rather than left out, so the digits keep their places. With rows,
// updates and a select button the codes are "1234".
std::string BrowsePopupItems(long rows, bool popup, bool updates, int selectButton, bool expand,
                             std::string* codes, bool insertDelete)
{
    std::string items, c;
    if (popup) {
        if (updates) {
            items = std::string(insertDelete ? "Добавить" : "~Добавить") +
                    (rows > 0 ? "|Изменить" : "|~Изменить") +
                    (rows > 0 && insertDelete ? "|Удалить" : "|~Удалить");
            c = "123";
        }
        if (selectButton) {
            if (!items.empty())
                items += "|-|";
            items += rows > 0 ? "Выбрать" : "~Выбрать";
            c += "4";
        }
    }
    if (expand) {
        if (!items.empty())
            items += "|-|";
        items += "Развернуть все|Свернуть все";
        c += "56";
    }
    if (codes)
        *codes = c;
    return items;
}

std::string BrowsePopupMenu(long rows, bool popup, bool updates, int selectButton, bool expand,
                            bool insertDelete)
{
    if (!popup && !expand)
        return {};
    std::string codes;
    const std::string items =
        BrowsePopupItems(rows, popup, updates, selectButton, expand, &codes, insertDelete);
    if (items.empty())
        return {};
    const int chosen = ListControl::popup(items);
    // The choice is used as a position in `codes`, which has no digit for the "-" separators, so
    // this relies on popup numbering only the real entries. A menu closed without a choice gives
    // an empty text.
    if (chosen < 1 || chosen > int(codes.size()))
        return {};
    return codes.substr(std::size_t(chosen - 1), 1);
}

std::string BrowseActionCode(const rt::Event& event, ListControl& list, long rows, bool popup, bool updates,
                             int selectButton, bool expand, bool insertDelete)
{
    // The key is cleared before the menu opens, so a later Accepted is not taken for the same
    // right click.
    if (event.number == rt::event::Accepted && list.mouseKey() == rt::key::MouseRight) {
        list.clearKey();
        return BrowsePopupMenu(rows, popup, updates, selectButton, expand, insertDelete);
    }
    // `rows`, `updates` and `insertDelete` shape only the menu. A key gives its action whatever
    // they say, so the caller must still check whether the action is allowed.
    if (event.number == rt::event::AlertKey) {
        switch (event.keyCode) {
        case rt::key::Insert:
            return action::Insert;
        case rt::key::Delete:
            return action::Delete;
        case rt::key::Ctrl + rt::key::Enter:
            return action::Change;
        case rt::key::MouseLeft2:
            return selectButton ? action::Select : action::Change;
        default:
            break;
        }
    }
    return action::None;
}

bool ListScroll(const rt::Event& event, ListControl& list, long rows, long& current)
{
    rt::Window& w = list.window();
    current = w.choice(list.list());
    const long shown = list.visibleRows();
    const long visible = std::min(shown, rows);
    // The thumb's scale: 50 rows with 10 shown give 41 positions, and row 25 puts the thumb at 25
    // / 50 x 41 = 20. A list that fits uses 100.
    const long positions = rows > shown ? rows - visible + 1 : 100;
    long top = list.firstShownRow();
    auto setThumb = [&] {
        if (current <= 1 || rows <= 0)
            list.setThumb(0);
        else
            list.setThumb(int(double(current) / double(rows) * double(positions)));
    };
    switch (event.number) {
    case rt::event::Accepted:
        setThumb();
        return true;
    // The thumb is brought up to date, but false lets the caller go on handling the selection.
    case rt::event::Selected:
        setThumb();
        return false;
    case listEvent::ScrollUp:
        if (current > 1)
            --current;
        break;
    case listEvent::ScrollDown:
        if (current < rows)
            ++current;
        break;
    case listEvent::PageUp:
        top = std::max(1L, top - visible);
        current = std::max(1L, current - visible);
        list.scrollToRow(int(top));
        break;
    case listEvent::PageDown:
        current = std::min(rows, current + visible + 1);
        // Near the end the last full page is shown: with 50 rows, 10 visible and the top at 35, 35
        // + 20 exceeds 50 and the top becomes 41.
        top = top + 2 * visible > rows ? rows - visible + 1 : top + visible + 1;
        list.scrollToRow(int(top));
        break;
    case listEvent::ScrollTop:
        current = 1;
        break;
    case listEvent::ScrollBottom:
        current = rows;
        break;
    case listEvent::ScrollDrag: {
        // Counted from 1. The two ends go exactly to the first and last row; between them the row
        // is in proportion, so with 41 positions and 50 rows, p = 21 gives row 25.
        const long p = list.draggedTo() + 1;
        if (p > 1 && p < positions)
            current = std::max(1L, long(double(p) / double(positions) * double(rows)));
        else
            current = p > 1 ? rows : 1;
        list.scrollToRow(int(current));
        break;
    }
    default:
        return false;
    }
    // An empty list selects nothing. In a filled one a missing choice of 0 is raised to row 1.
    if (rows > 0)
        w.select(list.list(), int(std::max(1L, current)));
    setThumb();
    return true;
}

namespace {

// The description without its line breaks; empty when it is blank or a placeholder.
std::string layoutText(const std::string& text)
{
    std::string description;
    for (char c : text)
        if (c != '\r' && c != '\n')
            description += c;
    if (trimmed(description).empty() || placeholder(trimmed(description)))
        return {};
    return description;
}

bool headerKeyword(const std::string& key)
{
    return key == "HEAD" || key == "HEADBR" || key == "HEAD1";
}

} // namespace

// Applies the headers as ApplyListLayout does but returns what each column was given. Hidden
// columns are included with a blank title; column 1 under HEADBR is not. Blank text or another
// keyword gives an empty result and changes nothing.
std::vector<LayoutColumn> ApplyListColumns(rt::Window& window, int list, const std::string& text,
                                           const std::string& keyword)
{
    std::vector<LayoutColumn> columns;
    const std::string description = layoutText(text);
    const std::string key = rt::upperText(rt::clip(keyword));
    if (!description.empty() && headerKeyword(key))
        applyHeaders(window, list, description, key, nullptr, &columns);
    return columns;
}

// The result depends on the keyword: "1" when a window part took effect, the number of columns set
// for a header keyword, otherwise empty.
std::string ApplyListLayout(rt::Window& window, int list, const std::string& text, const std::string& keyword,
                            std::vector<std::pair<int, std::string>>* fields)
{
    const std::string description = layoutText(text);
    if (description.empty())
        return {};
    const std::string key = rt::upperText(rt::clip(keyword));
    if (key == "WIN1")
        return applyWindowPart(window, list, split(description, ","), 0) ? "1" : "";
    if (key == "WIN")
        return applyWindowPart(window, list, split(description, ","), 6) ? "1" : "";
    // One text holds both parts: elements 0 to 5 are the font and colours, 6 to 9 the window. WIN
    // reads the same text for its window part only. The answer speaks of the window part, even
    // when the font has changed.
    if (key == "FONT") {
        const auto e = split(description, ",");
        applyFontPart(window, list, e);
        return applyWindowPart(window, list, e, 6) ? "1" : "";
    }
    if (headerKeyword(key))
        return std::to_string(applyHeaders(window, list, description, key, fields, nullptr));
    return {};
}

void InsertAtCaret(rt::Window& window, int control, int capacity, const std::string& text)
{
    QWidget* w = window.control(control);
    std::string ins(rt::clip(text));
    // Clipping has removed the trailing blanks, so a text that begins with a blank gets one back
    // and is set off on both sides.
    if (!text.empty() && text[0] == ' ')
        ins += ' ';
    const QString add = QString::fromStdString(ins);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QString value = e->text();
        int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int end = e->hasSelectedText() ? start + e->selectedText().size() : start;
        // The insertion replaces a selection, and the cut to capacity falls on the end of the
        // whole value: "123" put after "abcd" in "abcdefgh" with capacity 10 gives "abcd123efg".
        value = (value.left(start) + add + value.mid(end)).left(capacity);
        window.setValue(control, value.toStdString());
        e->setText(value);
        e->setCursorPosition(std::min<int>(int(value.size()), start + int(add.size())));
        e->setFocus();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = p->textCursor();
        QString value = p->toPlainText();
        const int start = c.selectionStart(), end = c.selectionEnd();
        value = (value.left(start) + add + value.mid(end)).left(capacity);
        window.setValue(control, value.toStdString());
        // The cursor is fetched again because the old one was taken before the value was replaced.
        // Its new place is kept within the text in case the cut shortened it.
        c = p->textCursor();
        c.setPosition(std::min<int>(int(value.size()), start + int(add.size())));
        p->setTextCursor(c);
        p->setFocus();
    }
}

} // namespace lib
