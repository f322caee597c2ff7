// The module that reads PCX pictures and Windows metafiles through ImageMagick's Magick++
// (picture_reader.h). ImageMagick reads a metafile through libwmf.
#include "runtime/windows/picture_reader.h"

#include <Magick++.h>

#include <QImage>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <exception>
#include <locale.h>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

void tell(const std::string& text, char* why, unsigned whySize)
{
    if (why == nullptr || whySize == 0)
        return;
    const std::size_t n = std::min<std::size_t>(text.size(), whySize - 1);
    std::memcpy(why, text.data(), n);
    why[n] = '\0';
}

} // namespace

extern "C" Q_DECL_EXPORT bool yarvenReadPicture(const char* format, const char* path, QImage& picture,
                                                char* why, unsigned whySize)
{
    const std::string kind = format ? format : "";
    if (kind != "PCX" && kind != "WMF") {
        tell("not a format of this module: " + kind, why, whySize);
        return false;
    }
    static std::once_flag started;
    std::call_once(started, [] { Magick::InitializeMagick(nullptr); });
    // The library writes a metafile's drawing as text with numbers and reads it back: under the
    // user's locale (a decimal comma) it would read them wrong. This thread reads in the C locale.
    const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t before = uselocale(plain);
    struct Restore {
        locale_t before, plain;
        ~Restore()
        {
            uselocale(before);
            freelocale(plain);
        }
    } restore{before, plain};
    try {
        Magick::Image image;
        image.quiet(true); // a warning of the coder is no failure
        // The format is named, so that the library reads the file with that coder only and never
        // guesses another from the file's content.
        image.read(kind + ":" + path);
        const std::size_t width = image.columns(), height = image.rows();
        QImage read(int(width), int(height), QImage::Format_RGBA8888);
        if (read.isNull()) {
            tell("picture too large", why, whySize);
            return false;
        }
        // The rows of an RGBA picture follow each other without gaps.
        image.write(0, 0, width, height, "RGBA", Magick::CharPixel, read.bits());
        picture = read;
        return true;
    } catch (const std::exception& e) {
        tell(e.what(), why, whySize);
        return false;
    }
}

static_assert(std::is_same_v<decltype(&yarvenReadPicture), rt::ReadPicture>);
