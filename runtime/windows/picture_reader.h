// Reading the pictures Qt does not read (PCX and Windows metafiles) lives in a module of its own
// beside the program (picture_reader.cpp, on ImageMagick), loaded at the first such picture: the
// imaging library is then no part of the program's start. This is what the module and the program
// that loads it agree on.
#pragma once

class QImage;

namespace rt {

// Reads the file as a picture of the format ("PCX" or "WMF", nothing else) into picture; false when
// it cannot, with why in the text of at most whySize bytes.
using ReadPicture = bool (*)(const char* format, const char* path, QImage& picture, char* why,
                             unsigned whySize);

// The module's file, beside the program, and its function of type ReadPicture.
constexpr const char* PictureReaderModule = "libyarven_picture_reader.so";
constexpr const char* PictureReaderFunction = "yarvenReadPicture";

} // namespace rt
