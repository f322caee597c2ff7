// The pictures of image controls (description pictures, the program's symbol). A file that Qt reads
// (BMP, GIF, JPEG, PNG, ...) is read by Qt. A PCX picture or a Windows metafile, known by its content
// whatever its name, is read by the picture-reading module beside the program (picture_reader.h),
// loaded at the first such picture. A name without a file that the program draws (icon_files.h)
// shows that picture. Anything else shows none.
#pragma once

#include <QPixmap>

#include <string>

namespace rt {

QPixmap pictureOfFile(const std::string& file);

} // namespace rt
