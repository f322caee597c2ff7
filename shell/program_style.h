// The program's style: the look of the style in use, with two changes in how it gets on screen.
// - Standard pictures on demand. Qt's style reads its standard pictures (the menu bar's and tool
//   bar's extension arrows, the pictures of a child window's window menu) from image files, and the
//   first image file read looks through every image plugin installed. The program's style hands
//   each of them out as an icon that reads its picture when it is first drawn or measured, so that
//   the frame and the first windows open without reading pictures that are not on screen. The tool
//   bar's extension arrow and the window menu's picture it reads itself, from the same files of
//   Qt's styles with their format given, which loads no plugin; the arrow keeps the direction it was
//   asked for in, and a child window's title bar draws the window menu's small picture, which the
//   style draws without a file, so the large one is read only when a larger size is asked for.
// - Bars drawn in strips. Qt's raster painting hands a fill of more than 95 spans to a pool of
//   threads and waits until they are done, and a one-pixel line across the frame's tool bar is a
//   span per pixel: the frame's first paint waited for the pool's threads to be created and
//   scheduled, several milliseconds on a busy machine. The tool bar and the list headers' sections
//   are drawn in strips of fewer spans, each clipped to its strip, which gives the same pixels.
//   (Scroll bars are not: their style sets clips of its own inside them.)
#pragma once

#include <QProxyStyle>

namespace shell {

class ProgramStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Makes the application's style the program's style over the style in use; the look stays the one
// of that style.
void useProgramStyle();

} // namespace shell
