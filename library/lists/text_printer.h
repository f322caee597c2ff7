// Printing a text through the print dialog lives in a module of its own beside the program
// (text_printer.cpp), loaded at the first print: Qt's print support is then no part of the
// program's start. This is what the module and the program that loads it agree on.
#pragma once

class QDialog;
class QTextEdit;

namespace lib {

// Runs a dialog modally and answers its result: the program's own wait, which tests answer.
using DialogWait = int (*)(QDialog& dialog);

// Prints the text under the document's name through the print dialog, waited for with wait. A
// dialog answered with a path (its property answerProperty) prints into that PDF file.
using PrintText = void (*)(QTextEdit& text, const char* documentName, DialogWait wait, const char* answerProperty);

// The module's file, beside the program, and its function of type PrintText.
constexpr const char* TextPrinterModule = "libyarven_text_printer.so";
constexpr const char* TextPrinterFunction = "yarvenPrintText";

} // namespace lib
