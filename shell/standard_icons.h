// The style's standard pictures on demand. Qt's style reads its standard pictures (the menu bar's
// and tool bar's extension arrows, the pictures of a child window's window menu) from image files,
// and the first image file read looks through every image plugin installed. The program's style
// hands each of them out as an icon that reads its picture when it is first drawn or measured, so
// that the frame and the first windows open without reading pictures that are not on screen.
#pragma once

#include <QProxyStyle>

namespace shell {

class DeferredIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application's style one that defers its standard pictures; the look stays the one of
// the style in use.
void deferStandardIcons();

} // namespace shell
