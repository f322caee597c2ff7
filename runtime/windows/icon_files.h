// The pictures that windows name by their icon files ("CANCEL.ICO", "~MARK.ICO"). A file that exists
// is read. The program draws every icon file its windows name without the file: the picture of the
// desktop's icon theme (freedesktop names such as "go-up"), else the picture of the set shipped
// with the program (public-domain Tango icons, built in; fallback_icons.txt), or one it draws itself
// (the trees' bullets, the mark). A name the program does not know gives no picture.
#pragma once

#include <QIcon>

#include <string>
#include <vector>

namespace rt {

QIcon iconOfFile(const std::string& file);

// What a button that shows only this picture does ("Переместить вверх"): its tip and its name for a
// screen reader when the window gives it no tip; empty for a picture no button shows.
std::string iconPurpose(const std::string& file);

// Every icon file the program draws without the file.
std::vector<std::string> knownIconFiles();

} // namespace rt
