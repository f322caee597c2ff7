// The description documents of kinds and products: files kept under the descriptions folder
// (GLO:PATHIMAGE) and stored by their name relative to it, in capitals with "\" between folders
// ("SUB\DOC1.PDF"). A stored name is read with either separator and matched to the files on disk
// without regard to letter case, the folder setting's own names included.
#pragma once

#include <initializer_list>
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

namespace lib {

// What a description document shows beside its list: a label text, or, for a picture file, its
// picture (the label stays empty). The first matching kind wins; a blank kind shows nothing.
struct DescriptionLabel {
    std::string text;
    bool picture = false;
};
DescriptionLabel DescriptionKindLabel(const std::string& stored);

// The file of a stored name under the folder, or none when the name could leave the folder: an
// absolute name, a ".." part, or an empty folder setting.
std::optional<std::string> describedFile(const std::string& folder, const std::string& stored);

// What opening a document did.
enum class DescriptionOpening {
    Nothing, // a blank kind, or a program ("exe", "com"), which is never run
    Refused, // the name could leave the folder
    Browser, // "htm"/"html" handed to the browser program of the setting IEXPLORE
    Opener,  // handed to RUNEXE, shown normally
    Failed,  // the program could not be started or the file is missing
};

// Opens a description document. The browser setting may carry options ("viewer --new-window");
// they are split from it once and the file is given as one argument of its own, never joined into a
// command line. With the setting empty, an "htm"/"html" document goes to RUNEXE like the others.
// ShowDescriptionFile(folder, stored) reads the browser from the local setting IEXPLORE.
DescriptionOpening ShowDescriptionFile(const std::string& folder, const std::string& stored,
                                       const std::string& browser);
DescriptionOpening ShowDescriptionFile(const std::string& folder, const std::string& stored);

} // namespace lib
