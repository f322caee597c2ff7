// What both dialogs reach outside themselves: the formula editor (the one installed at program
// start, else the formula function Feditor), and the names of a data handle for its field list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reports::opdlg {

// The formula editor in mode "FORMULA", "EQU" or "PROP" over text; the edited text, or text itself
// when no editor answers. In "FORMULA" only the first item comes back.
std::string editFormula(std::string_view mode, std::string_view caption, std::string_view text,
                        std::string_view name = {});

// The text up to its first ";" outside apostrophes, clipped.
std::string firstItem(std::string_view text);

// One name of a handle's field list: a key lists its component fields.
struct HandleName {
    std::string name, description;
    std::vector<std::string> components; // a key's fields; empty for a field
};
// The keys and then the fields of an application table named by label, prefix or number; for any
// other handle the field list the formula editor's name lists give for it (through Wrk1 "FIELD").
std::vector<HandleName> handleNames(std::string_view handle);

// A name list of the formula editor's (Wrk1 "LIST" or "FIELD" over NameList): its names and
// descriptions. _MEMORY_, which carries them, is given back as it was.
std::vector<HandleName> editorNameList(std::string_view operation, std::string_view name);

} // namespace reports::opdlg
