/*
 * Shows a text file in a window with the searched words coloured, and lets the user step through
 * the places found and print the text. FindRTF checks its arguments, builds a FoundTextWindow and
 * runs it until it is closed. The constructor's order matters: the controls come first because
 * they hold the editor and the typeface, then the text is loaded, then the words are marked.
 * Marking fills found_ with document positions; the step buttons move shown_ through that list,
 * and show selects the matching piece of text.
 */
#include "library/lists/found_text.h"

#include "library/dialogs/job_state.h"
#include "library/forms/window_shape.h"
#include "library/functions/shared_functions.h"
#include "library/lists/rich_text.h"
#include "library/lists/text_printer.h"
#include "library/windows/event_table.h"
#include "runtime/program/shared_library.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace lib {
namespace {

// The marks of an occurrence, as Windows colour numbers: blue text on cyan.
constexpr int FoundText = 0xFF0000;
constexpr int FoundBackground = 0xFFFF00;

// Windows colour numbers hold red in the lowest byte. 0xFF0000 thus gives red 0, green 0, blue
// 255, and 0xFFFF00 gives red 0, green 255, blue 255.
QColor colourOf(int windowsColour)
{
    return QColor(windowsColour & 0xFF, (windowsColour >> 8) & 0xFF, (windowsColour >> 16) & 0xFF);
}

std::string element(std::string_view text, int n)
{
    return ParamValue(CarCdr(std::to_string(n), text, ","));
}

// Positions count characters in the document. F2 lies just after the last character, so F2 - F1 is
// the length.
struct Occurrence {
    int F1 = 0; // start
    int F2 = 0; // end
};

// Every occurrence of every word, marked in the document, in the order of the text.
std::vector<Occurrence> markOccurrences(QTextDocument& document, const QStringList& words,
                                        QTextDocument::FindFlags flags, bool bold)
{
    std::vector<Occurrence> found;
    QTextCharFormat mark;
    mark.setForeground(colourOf(FoundText));
    mark.setBackground(colourOf(FoundBackground));
    for (const QString& word : words) {
        // Each word is searched from the top again, so the list is built word by word and needs
        // the sort below before it can be stepped through.
        QTextCursor at(&document);
        // The search goes on after the selection of the cursor passed in, and a null cursor says
        // that there are no more matches.
        while (!(at = document.find(word, at, flags)).isNull()) {
            found.push_back({at.selectionStart(), at.selectionEnd()});
            // Merging changes the colours only. The text keeps its length, so the positions
            // already collected stay right.
            at.mergeCharFormat(mark);
        }
    }
    // Matches of different words may start at the same place, as "in" and "into" do within "into".
    // Both stay in the list, in the order of the words.
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.F1 < b.F1; });
    if (bold && !found.empty()) {
        QTextCharFormat weight;
        weight.setFontWeight(QFont::Bold);
        for (const Occurrence& o : found) {
            QTextCursor c(&document);
            // The first call sets the anchor and the second extends the selection from it; without
            // KeepAnchor nothing would be selected.
            c.setPosition(o.F1);
            c.setPosition(o.F2, QTextCursor::KeepAnchor);
            c.mergeCharFormat(weight);
        }
    }
    return found;
}

// Prints the document through the print dialog, under the title "Job RTF". The printing module is
// loaded at the first print.
void printText(QTextEdit& text)
{
    static rt::SharedLibrary module(
        QDir(QCoreApplication::applicationDirPath()).filePath(TextPrinterModule).toStdString());
    // Looked up once, so a failed load is not tried again: later calls show the message once more.
    // The module is static too, because the function must stay loaded as long as its pointer is
    // used.
    static const PrintText print = module.function<PrintText>(TextPrinterFunction);
    if (print == nullptr) {
        rt::message(module.error(), {}, rt::MessageIcon::Hand);
        return;
    }
    // A dialog answered with a path (as tests answer it) prints into that PDF file.
    print(text, "Job RTF", &rt::waitForDialog, rt::dialogAnswerProperty);
}

// The window: the text with its occurrences marked, "<" and ">" stepping through them, the
// occurrence's number, "Печать" and the words searched.
class FoundTextWindow {
public:
    FoundTextWindow(const std::string& path, const std::string& words, std::string_view options);
    void run();

private:
    struct Controls {
        int textPlace = 0, previous = 0, position = 0, print = 0, words = 0, typeface = 0, close = 0,
            next = 0;
    };

    void addControls(const std::string& words, bool printable);
    void load(const std::string& path, long size, const std::string& display);
    void markWords(const std::string& path, const std::string& words, bool bold, long flags);
    void show();

    // ---- The handlers.
    void pressed(int control);
    void nextOccurrence();
    void previousOccurrence();
    void print() { printText(*text_); }
    void close() { w_.close(); }

    // Declared before frame_, so the window is destroyed after the frame that was opened on it.
    rt::Window w_{"Найдено"};
    Controls ctl;
    FormFrame frame_;
    QTextEdit* text_ = nullptr;
    std::vector<Occurrence> found_;
    std::size_t shown_ = 0; // the occurrence shown, from 1; 0 before the first step
};

// The options are numbered fields: 1 is "B" in either case for bold marks, 2 the font size, 3 the
// display, 4 allows printing when not empty, and 5 holds the search flags.
FoundTextWindow::FoundTextWindow(const std::string& path, const std::string& words, std::string_view options)
{
    const bool printable = !element(options, 4).empty();
    addControls(words, printable);
    load(path, textNumber(element(options, 2)), element(options, 3));
    markWords(path, words, upperText(element(options, 1)) == "B", textNumber(element(options, 5)));
    text_->moveCursor(QTextCursor::Start);
}

void FoundTextWindow::addControls(const std::string& words, bool printable)
{
    ctl.textPlace = w_.addGroup("", "?RTFPLACEHOLDER");
    ctl.previous = w_.addButton("<", "?BUP");
    w_.sameLine();
    ctl.position = w_.addLabel("", "?POS");
    w_.sameLine();
    ctl.print = w_.addButton("Печать", "?PR");
    w_.sameLine();
    w_.addLabel("Поиск:");
    w_.sameLine();
    ctl.words = w_.addLabel(words, "?SF");
    w_.sameLine();
    // This label has no text; it carries the font whose name load reads back for the document.
    ctl.typeface = w_.addLabel("", "?SFNT");
    w_.sameLine();
    ctl.close = w_.addButton("", "?BEND");
    w_.sameLine();
    ctl.next = w_.addButton(">", "?BDW");
    w_.setFont(ctl.typeface, rt::Font{"Courier New"});
    w_.setIcon(ctl.close, "CANCEL.ICO");
    // Both step buttons start disabled. markWords enables ">" when something was found, and "<"
    // waits for the first step.
    w_.disable(ctl.previous);
    w_.disable(ctl.next);
    printable ? w_.unhide(ctl.print) : w_.hide(ctl.print);

    // The group's control is the Qt parent and deletes the editor, so text_ must not be deleted
    // here.
    text_ = new QTextEdit(w_.control(ctl.textPlace));
    text_->setObjectName("?RTF");
    w_.control(ctl.textPlace)->layout()->addWidget(text_);
    // One flag decides both the print button and whether the text can be edited.
    text_->setReadOnly(printable);
}

// The file's text in the typeface of "?SFNT", at the size given; display 1 unwrapped.
void FoundTextWindow::load(const std::string& path, long size, const std::string& display)
{
    // An empty value keeps the editor's default, which wraps at the window's width just as a
    // number other than 1 does.
    if (!display.empty())
        text_->setLineWrapMode(textNumber(display) == 1 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    QTextDocument& document = *text_->document();
    QFile in(QString::fromStdString(path));
    // A file that cannot be opened leaves the document empty, and the window still appears.
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        // A file that is no rich text shows as plain text, in the code page of the system's files.
        if (!readRichText(bytes, document))
            document.setPlainText(QString::fromStdString(rt::cp1251ToUtf8(bytes.toStdString())));
    }
    // Only the typeface and a size above 0 are merged in, so the bold type and colours of a rich
    // text stay as they were.
    QTextCharFormat face;
    face.setFontFamilies({QString::fromStdString(w_.font(ctl.typeface).name)});
    if (size > 0)
        face.setFontPointSize(double(size));
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(face);
}

// The occurrences marked, counted in the title; without words the title is the file's path.
void FoundTextWindow::markWords(const std::string& path, const std::string& words, bool bold, long flags)
{
    // With no words found_ stays empty and both step buttons stay disabled.
    if (words.empty()) {
        w_.setTitle(path);
        return;
    }
    // The flags are bits that add up: 2 asks for whole words, 4 for matching case, 6 for both.
    // Without 4 the search ignores case.
    QTextDocument::FindFlags findFlags;
    if (flags & 2)
        findFlags |= QTextDocument::FindWholeWords;
    if (flags & 4)
        findFlags |= QTextDocument::FindCaseSensitively;
    // The words are looked for one by one, so "red car" finds "red" and "car" wherever they stand,
    // not just the phrase. Repeated blanks give no empty words.
    found_ = markOccurrences(*text_->document(), QString::fromStdString(words).split(' ', Qt::SkipEmptyParts),
                             findFlags, bold);
    if (!found_.empty())
        w_.enable(ctl.next);
    w_.setTitle("Найдено: " + std::to_string(found_.size()));
}

// shown_ must lie between 1 and the size of found_; at 0 the index would wrap around. Both callers
// check this first.
void FoundTextWindow::show()
{
    const Occurrence& o = found_[shown_ - 1];
    QTextCursor c(text_->document());
    c.setPosition(o.F1);
    c.setPosition(o.F2, QTextCursor::KeepAnchor);
    text_->setTextCursor(c);
    text_->ensureCursorVisible();
    w_.setText(ctl.position, std::to_string(shown_));
}

void FoundTextWindow::run()
{
    frame_.open(w_, ctl.close);
    rt::Event ev;
    while (w_.next(ev)) {
        if (frame_.take(ev)) {
            frame_.grow(ctl.close, 1, 0, 0, 0);
            frame_.grow(ctl.textPlace, 0, 0, 1, 1);
        }
        if (ev.number == rt::event::Accepted)
            pressed(ev.control);
    }
    frame_.finish();
}

void FoundTextWindow::pressed(int control)
{
    // Built at each press, since the control numbers belong to this window and are known only
    // after addControls.
    const EventTable<FoundTextWindow> handlers{
        {ctl.next, &FoundTextWindow::nextOccurrence},
        {ctl.previous, &FoundTextWindow::previousOccurrence},
        {ctl.print, &FoundTextWindow::print},
        {ctl.close, &FoundTextWindow::close},
    };
    handlers.press(*this, control);
}

void FoundTextWindow::nextOccurrence()
{
    // With 3 matches, the first press shows 1 and enables "<"; the third shows 3 and disables ">".
    if (shown_ < found_.size()) {
        ++shown_;
        show();
    }
    if (shown_ >= found_.size())
        w_.disable(ctl.next);
    if (!found_.empty())
        w_.enable(ctl.previous);
}

void FoundTextWindow::previousOccurrence()
{
    // From match 2 this goes back to 1 and disables "<". At match 1 the number stays, and the
    // match is selected and scrolled into view again.
    if (shown_ > 1)
        --shown_;
    if (shown_ >= 1)
        show();
    if (shown_ <= 1)
        w_.disable(ctl.previous);
    if (!found_.empty())
        w_.enable(ctl.next);
}

} // namespace

std::string FindRTF(std::string_view file, std::string_view words, std::string_view options)
{
    if (RuntimeOnly(2))
        return ERR();
    const std::string path = ParamValue(file);
    if (path.empty())
        return {};
    // run returns only when the window's event loop ends, so the temporary object lives as long as
    // the window is in use. Words made up of blanks are clipped to nothing and count as none.
    FoundTextWindow(path, std::string(rt::clip(words)), options).run();
    return {};
}

} // namespace lib
