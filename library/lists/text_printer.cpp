// The module that prints a text through Qt's print dialog (text_printer.h).
#include "library/lists/text_printer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>
#include <QVariant>

#include <type_traits>

// Runs a print dialog on a local printer and, once it is accepted, prints the text with the
// printer as it was then set up.
extern "C" Q_DECL_EXPORT void yarvenPrintText(QTextEdit& text, const char* documentName, lib::DialogWait wait,
                                              const char* answerProperty)
{
    QPrinter printer;
    printer.setDocName(QString::fromUtf8(documentName));
    QPrintDialog dialog(&printer);
    dialog.setObjectName("?PRINTDIALOG");
    if (wait(dialog) != QDialog::Accepted)
        return;
    if (QVariant answer = dialog.property(answerProperty); answer.isValid()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.toString());
    }
    text.print(&printer);
}

// The function is found by name at run time, so a changed signature has to fail the build here.
static_assert(std::is_same_v<decltype(&yarvenPrintText), lib::PrintText>);
