// The description documents of kinds and products: files kept under the descriptions folder
// (GLO:PATHIMAGE) and stored by their name relative to it, in capitals with "\" between folders
// ("SUB\DOC1.PDF"). A stored name is read with either separator and matched to the files on disk
// without regard to letter case, the folder setting's own names included.
#pragma once

#include <optional>
#include <string>

namespace lib {

// The file's stored name under the folder; none when the file does not lie inside the folder (by
// their canonical paths, not by a text prefix) or either does not exist.
std::optional<std::string> storedDescriptionName(const std::string& folder, const std::string& file);

// The full path of a stored name under the folder: each part matched to the disk without regard to
// letter case; a part that matches nothing is kept as written.
std::string descriptionPath(const std::string& folder, const std::string& stored);

// The kind of a stored name: its second dot-separated element in small letters ("DOC1.PDF": "pdf").
std::string descriptionKind(const std::string& stored);

// How a form picks a description file: the stored name's width, and the second line of the message
// that refuses a file outside the folder.
struct DescriptionPick {
    int width = 100;
    std::string outsideSecondLine;
};

// The file button of a description: an empty folder setting shows "Нет пути к описаниям?" and
// nothing else happens; otherwise the open-file dialog "Найдите файл" opens at the present file (or
// the folder), and repeats, after its message, for a file outside the folder or a name longer than
// the width, until a file inside is chosen or the dialog is cancelled. The process's current folder
// is left alone. True when `name` took the chosen file's stored name.
bool PickDescriptionFile(const std::string& folder, std::string& name, const DescriptionPick& pick);

} // namespace lib
