#include "library/lists/found_text.h"

#include "library/browse/window_resizer.h"
#include "library/dialogs/job_state.h"
#include "library/forms/update_form.h"
#include "library/functions/shared_functions.h"
#include "library/lists/rich_text.h"
#include "library/lists/text_printer.h"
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

// The window's controls, by number.
enum Control { TextPlace = 1, Previous, Position, Print, SearchLabel, Words, Typeface, Close, Next };

// The marks of an occurrence, as Windows colour numbers: blue text on cyan.
constexpr int FoundText = 0xFF0000;
constexpr int FoundBackground = 0xFFFF00;

QColor colourOf(int windowsColour)
{
    return QColor(windowsColour & 0xFF, (windowsColour >> 8) & 0xFF, (windowsColour >> 16) & 0xFF);
}

std::string element(std::string_view text, int n)
{
    return ParamValue(CarCdr(std::to_string(n), text, ","));
}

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
        QTextCursor at(&document);
        while (!(at = document.find(word, at, flags)).isNull()) {
            found.push_back({at.selectionStart(), at.selectionEnd()});
            at.mergeCharFormat(mark);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.F1 < b.F1; });
    if (bold && !found.empty()) {
        QTextCharFormat weight;
        weight.setFontWeight(QFont::Bold);
        for (const Occurrence& o : found) {
            QTextCursor c(&document);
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
    static const PrintText print = module.function<PrintText>(TextPrinterFunction);
    if (print == nullptr) {
        rt::message(module.error(), {}, rt::MessageIcon::Hand);
        return;
    }
    // A dialog answered with a path (as tests answer it) prints into that PDF file.
    print(text, "Job RTF", &rt::waitForDialog, rt::dialogAnswerProperty);
}

} // namespace

std::string FindRTF(std::string_view file, std::string_view wordsParam, std::string_view options)
{
    if (RuntimeOnly(2))
        return ERR();
    const std::string path = ParamValue(file);
    if (path.empty())
        return {};
    const bool bold = upperText(element(options, 1)) == "B";
    const long size = textNumber(element(options, 2));
    const std::string display = element(options, 3);
    const bool printable = !element(options, 4).empty();
    const long flags = textNumber(element(options, 5));
    const std::string words(rt::clip(wordsParam));

    rt::Window w("Найдено");
    w.addGroup("", "?RTFPLACEHOLDER");
    w.addButton("<", "?BUP");
    w.sameLine();
    w.addLabel("", "?POS");
    w.sameLine();
    w.addButton("Печать", "?PR");
    w.sameLine();
    w.addLabel("Поиск:");
    w.sameLine();
    w.addLabel(words, "?SF");
    w.sameLine();
    w.addLabel("", "?SFNT");
    w.sameLine();
    w.addButton("", "?BEND");
    w.sameLine();
    w.addButton(">", "?BDW");
    w.setFont(Typeface, rt::Font{"Courier New"});
    w.setIcon(Close, "CANCEL.ICO");
    w.disable(Previous);
    w.disable(Next);
    printable ? w.unhide(Print) : w.hide(Print);

    auto* text = new QTextEdit(w.control(TextPlace));
    text->setObjectName("?RTF");
    w.control(TextPlace)->layout()->addWidget(text);
    text->setReadOnly(printable);
    if (!display.empty())
        text->setLineWrapMode(textNumber(display) == 1 ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);

    QTextDocument& document = *text->document();
    QFile in(QString::fromStdString(path));
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.readAll();
        // A file that is no rich text shows as plain text, in the code page of the system's files.
        if (!readRichText(bytes, document))
            document.setPlainText(QString::fromStdString(rt::cp1251ToUtf8(bytes.toStdString())));
    }
    QTextCharFormat face;
    face.setFontFamilies({QString::fromStdString(w.font(Typeface).name)});
    if (size > 0)
        face.setFontPointSize(double(size));
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.mergeCharFormat(face);

    QTextDocument::FindFlags findFlags;
    if (flags & 2)
        findFlags |= QTextDocument::FindWholeWords;
    if (flags & 4)
        findFlags |= QTextDocument::FindCaseSensitively;
    std::vector<Occurrence> found;
    if (words.empty()) {
        w.setTitle(path);
    } else {
        found = markOccurrences(document, QString::fromStdString(words).split(' ', Qt::SkipEmptyParts),
                                findFlags, bold);
        if (!found.empty())
            w.enable(Next);
        w.setTitle("Найдено: " + std::to_string(found.size()));
    }
    text->moveCursor(QTextCursor::Start);

    std::size_t shown = 0; // the occurrence shown, from 1; 0 before the first step
    auto show = [&] {
        const Occurrence& o = found[shown - 1];
        QTextCursor c(&document);
        c.setPosition(o.F1);
        c.setPosition(o.F2, QTextCursor::KeepAnchor);
        text->setTextCursor(c);
        text->ensureCursorVisible();
        w.setText(Position, std::to_string(shown));
    };

    UpdateForm form;
    form.Init();
    form.Open(w, Close);
    ProportionalResizer resizer;
    bool resizing = false;
    rt::Event ev;
    while (w.next(ev)) {
        if (form.TakeEvent(ev)) {
            resizer.Init(w, true, true, true, false);
            resizer.AddControl(Close, 1, 0, 0, 0);
            resizer.AddControl(TextPlace, 0, 0, 1, 1);
            resizing = true;
        }
        if (resizing)
            resizer.TakeEvent(ev.number);
        if (ev.number != rt::event::Accepted)
            continue;
        switch (ev.control) {
        case Next:
            if (shown < found.size()) {
                ++shown;
                show();
            }
            if (shown >= found.size())
                w.disable(Next);
            if (!found.empty())
                w.enable(Previous);
            break;
        case Previous:
            if (shown > 1)
                --shown;
            if (shown >= 1)
                show();
            if (shown <= 1)
                w.disable(Previous);
            if (!found.empty())
                w.enable(Next);
            break;
        case Print:
            printText(*text);
            break;
        case Close:
            w.close();
            break;
        default:
            break;
        }
    }
    if (resizing)
        resizer.Kill();
    form.Kill();
    return {};
}

} // namespace lib
