// The pictures that windows name by their icon files ("CANCEL.ICO"). A file that exists is read; a
// name the program draws without its file comes from the style's standard pictures; any other
// name gives no picture.
#pragma once

#include <QIcon>

#include <string>

namespace rt {

QIcon iconOfFile(const std::string& file);

} // namespace rt
