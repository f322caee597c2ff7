// A list cell's text as the toolkit's string.
#pragma once

#include <QString>
#include <qnamespace.h>

#include <string>

class QTreeWidgetItem;

namespace rt {

// The role of a list cell that tells how its text is cut when it is too long for its column (a
// Qt::TextElideMode); a cell without it is cut as its list cuts its cells.
constexpr int CutRole = Qt::UserRole + 0x104;

// The texts a list shows are mostly Latin and Cyrillic, one or two bytes a character: those are
// decoded in one pass into a string of their final size at most; any other byte leaves the text to
// Qt's decoder, which also settles malformed input.
QString listCellText(const std::string& s);

// Puts the text into the cell of a list's row; true when the cell showed another text. A row of
// the program's lists keeps its texts' storage from one text to the next (a list's page step
// replaces most of its cells); the list's model hears of a change unless its signals are blocked.
bool setListCellText(QTreeWidgetItem* row, int column, const std::string& s);

} // namespace rt
