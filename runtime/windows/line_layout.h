// A line of controls side by side in a window (inside of the window layer; not for callers): a label
// and its field, a run of buttons, check boxes joined on one line. It lays out as a horizontal box
// does. Where the window is narrower than its lines want (a small screen), the window lets its lines
// wrap, as it lets its labels wrap: a line given less than its controls' least width side by side
// then breaks into as many lines as it needs, each holding the controls that fit, in their order.
#pragma once

#include <QHBoxLayout>

#include <vector>

namespace rt {

class LineLayout final : public QHBoxLayout {
public:
    LineLayout() = default;

    void setWraps(bool wraps);
    bool wraps() const { return wraps_; }

    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Placed {
        QLayoutItem* item;
        int line;  // 0 the first
        int width; // given
        int stretch;
    };
    bool wrapsAt(int width) const;
    std::vector<Placed> wrapped(int width) const;
    static int usedWidth(std::vector<Placed>::iterator from, std::vector<Placed>::iterator to, int gap);
    static void widen(std::vector<Placed>::iterator from, std::vector<Placed>::iterator to, int spare);
    static std::vector<int> lineHeights(const std::vector<Placed>& placed, bool least);
    int wrappedHeight(int width, bool least) const;

    bool wraps_ = false;
};

// A window narrower than its controls want side by side: the labels under body wrap their words, and
// its lines of controls break into several lines; the layouts and widgets up to the window's frame
// measure again.
void wrapLabelsAndLines(QWidget* body, QWidget* frame);

} // namespace rt
