// The pictures of image controls in every format the description files come in: what Qt reads, and
// PCX pictures and Windows metafiles through the picture-reading module beside the program. The
// pictures are written by the test: a red rectangle in each format.
#include "runtime/threads/program_thread.h"
#include "runtime/windows/picture_files.h"
#include "runtime/windows/window.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void put16(QByteArray& bytes, unsigned value)
{
    bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

void put32(QByteArray& bytes, std::uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// A 24-bit PCX picture, run-length encoded, every pixel red.
QByteArray redPcx(int width, int height)
{
    QByteArray bytes;
    bytes.append(char(10)).append(char(5)).append(char(1)).append(char(8)); // maker, version, encoding, bits
    for (unsigned v : {0u, 0u, unsigned(width - 1), unsigned(height - 1), 72u, 72u})
        put16(bytes, v);
    bytes.append(QByteArray(48, '\0'));    // the 16-colour palette
    bytes.append(char(0)).append(char(3)); // reserved, three planes
    put16(bytes, unsigned(width));         // bytes per line and plane (even)
    put16(bytes, 1);                       // a colour palette
    bytes.append(QByteArray(128 - bytes.size(), '\0'));
    for (int y = 0; y < height; ++y)
        for (char plane : {char(0xFF), char(0), char(0)}) // red, green, blue: one run each
            bytes.append(char(0xC0 | width)).append(plane);
    return bytes;
}

// A placeable Windows metafile of width by height units at 72 units an inch: a red rectangle
// without an outline over all of it.
QByteArray redMetafile(int width, int height)
{
    QByteArray records;
    auto record = [&records](unsigned function, std::vector<unsigned> words) {
        put32(records, std::uint32_t(3 + words.size()));
        put16(records, function);
        for (unsigned w : words)
            put16(records, w);
    };
    record(0x020B, {0, 0});                                    // window origin
    record(0x020C, {unsigned(height), unsigned(width)});       // window extent
    record(0x02FC, {0, 0x00FF, 0, 0});                         // solid red brush
    record(0x012D, {0});                                       // select it
    record(0x02FA, {5, 0, 0, 0, 0});                           // null pen
    record(0x012D, {1});                                       // select it
    record(0x041B, {unsigned(height), unsigned(width), 0, 0}); // rectangle
    record(0x0000, {});                                        // end
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7);
    for (unsigned v : {0u, 0u, 0u, unsigned(width), unsigned(height), 72u})
        put16(placeable, v);
    put32(placeable, 0);
    unsigned checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= unsigned(std::uint8_t(placeable[i])) | unsigned(std::uint8_t(placeable[i + 1])) << 8;
    put16(placeable, checksum);
    QByteArray header;
    for (unsigned v : {1u, 9u, 0x0300u})
        put16(header, v);
    put32(header, std::uint32_t((18 + records.size()) / 2));
    put16(header, 2);
    put32(header, 8);
    put16(header, 0);
    return placeable + header + records;
}

QByteArray redBmp(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    return bytes;
}

struct PictureCase {
    const char* name;
    const char* file;
    QByteArray (*bytes)(int, int);
};

class PictureFiles : public ::testing::TestWithParam<PictureCase> {};

// Each format shows its picture: the size written, red in the middle.
TEST_P(PictureFiles, ShowTheirPicture)
{
    const PictureCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(c.file);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.bytes(40, 30));
    out.close();
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const QImage picture = rt::pictureOfFile(path.toStdString()).toImage();
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale); // the program's locale is left alone
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(40, 30));
    EXPECT_EQ(QColor(picture.pixel(20, 15)), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureFiles,
                         ::testing::Values(PictureCase{"Pcx", "PUMP.PCX", redPcx},
                                           PictureCase{"Wmf", "SCHEME.WMF", redMetafile},
                                           PictureCase{"Bmp", "PHOTO.BMP", redBmp},
                                           // The content decides, not the name.
                                           PictureCase{"PcxNamedOtherwise", "PUMP.PCX.OLD", redPcx},
                                           PictureCase{"WmfNamedJpe", "SCHEME.JPE", redMetafile}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that is no picture, a missing file and a picture cut short show none, and nothing breaks.
TEST(PictureFilesOthers, ShowNoPictureForWhatIsNone)
{
    QTemporaryDir folder;
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return folder.filePath(name).toStdString();
    };
    EXPECT_TRUE(rt::pictureOfFile(write("TEXT.PCX", "not a picture at all")).isNull());
    EXPECT_TRUE(rt::pictureOfFile(write("CUT.WMF", redMetafile(40, 30).left(30))).isNull());
    EXPECT_TRUE(rt::pictureOfFile(folder.filePath("NONE.PCX").toStdString()).isNull());
    EXPECT_TRUE(rt::pictureOfFile("").isNull());
}

// An image control shows a metafile given by its file.
TEST(PictureFilesOthers, AnImageControlShowsAMetafile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("SCHEME.WMF");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(redMetafile(40, 30));
    out.close();
    QSize shown;
    rt::start([&] {
        rt::Window w("Описание");
        const int image = w.addImage(path.toStdString(), "?IMAGE");
        shown = static_cast<QLabel*>(w.control(image))->pixmap().size();
    });
    rt::processUntilIdle();
    EXPECT_EQ(shown, QSize(40, 30));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
