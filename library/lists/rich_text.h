// A small reader of rich-text (RTF) files into a Qt text document: the text with its paragraphs,
// line breaks and tabs, bold, italic, underline and font size, the Windows-1251 "\'hh" escapes and
// the "\uN" characters (with "\ucN" alternates skipped). Font, colour and style tables, pictures,
// objects, headers, footers and every "\*" group are skipped; so is what the reader does not know,
// as RTF readers must.
#pragma once

class QByteArray;
class QTextDocument;

namespace lib {

// Replaces the document's content with the rich text; false when the bytes are no rich text
// (they do not begin with "{\rtf"), in which case the document is left alone.
bool readRichText(const QByteArray& rtf, QTextDocument& document);

} // namespace lib
