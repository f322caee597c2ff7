#include "runtime/windows/picture_files.h"

#include "runtime/program/shared_library.h"
#include "runtime/windows/icon_files.h"
#include "runtime/windows/picture_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtDebug>

#include <thread>

namespace rt {
namespace {

// The format the module reads for a file Qt does not read, by the file's first bytes; empty: none.
const char* moduleFormat(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "";
    const QByteArray head = file.read(6);
    auto byte = [&](int i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u; };
    // A placeable metafile begins with its key, a plain one with its type (1 or 2) and header size 9.
    if ((byte(0) == 0xD7 && byte(1) == 0xCD && byte(2) == 0xC6 && byte(3) == 0x9A) ||
        ((byte(0) == 1 || byte(0) == 2) && byte(1) == 0 && byte(2) == 9 && byte(3) == 0))
        return "WMF";
    // PCX: the maker 10, a version up to 5, run-length encoding 1.
    if (byte(0) == 10 && byte(1) <= 5 && byte(2) == 1)
        return "PCX";
    return "";
}

QImage readByModule(const char* format, const QString& path)
{
    static SharedLibrary module(
        QDir(QCoreApplication::applicationDirPath()).filePath(PictureReaderModule).toStdString());
    static const ReadPicture read = module.function<ReadPicture>(PictureReaderFunction);
    if (read == nullptr) {
        qWarning("%s", module.error().c_str());
        return {};
    }
    QImage picture;
    char why[256] = "";
    bool done = false;
    // The imaging library reads on a thread of its own, whose stack is the system's full one and
    // not a program thread's.
    const QByteArray file = QFile::encodeName(path);
    std::thread reader([&] { done = read(format, file.constData(), picture, why, sizeof why); });
    reader.join();
    if (!done)
        qWarning("%s: %s", file.constData(), why);
    return done ? picture : QImage();
}

} // namespace

QPixmap pictureOfFile(const std::string& file)
{
    const QString path = QString::fromStdString(file);
    if (path.isEmpty())
        return {};
    if (!QFile::exists(path)) {
        const QIcon drawn = iconOfFile(file);
        return drawn.isNull() ? QPixmap() : drawn.pixmap(32);
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        if (const char* format = moduleFormat(path); *format != '\0')
            picture = readByModule(format, path);
    }
    return QPixmap::fromImage(picture);
}

} // namespace rt
