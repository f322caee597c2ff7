// A list cell's text as the toolkit's string.
#pragma once

#include <QString>

#include <string>

namespace rt {

// The texts a list shows are mostly Latin and Cyrillic, one or two bytes a character: those are
// decoded in one pass into a string of their final size at most; any other byte leaves the text to
// Qt's decoder, which also settles malformed input.
QString listCellText(const std::string& s);

} // namespace rt
