// The key items of a table line: parsed from the line's program text, matched against the table's
// keys to choose the reading order, and turned into the condition that selects the records whose
// key fields equal the given values.
#pragma once

#include "reports/jobs/executor_queues.h"

#include <string>
#include <string_view>

namespace reports::jobs {

// The mode of key items: each starts with its group character and its direction ("+" or "-").
inline constexpr std::string_view KeyItemMode = "·";

// Appends the items of text, separated by ";" outside apostrophes, to items. An item is name or
// name := value; a line starting with "!" is a comment; a blank item ends the list. With the key
// mode the first two characters are the group character and the direction (a blank direction is
// "+"), taken before the leading blanks are removed so that a blank group character keeps its
// place. A name with a value is resolved as a field.
void ParseItems(ItemQueue& items, std::string_view text, std::string_view mode);

// The key items of the line's program text (elements 8, 10, .., 26 split at "·") into the line's
// item queue, matched against the keys of the line's table: the first key whose leading components
// are the items, in their directions, becomes HKEY, and TYPE 3 when an item has a value, else 2;
// its remaining components complete the items. No such key: TYPE 1; a text or binary file: TYPE 0
// and ''. The order: the direction and name of every item, joined by ",", at most 255 characters.
std::string KeyOrder(LineQueueEntry& line, std::string_view text);

// name = value of every item with a value, joined with extra by "and".
std::string KeyFilter(const ItemQueue& items, std::string_view extra);

} // namespace reports::jobs
