// A line of controls side by side: where it may wrap and is narrower than its controls' least, the
// lines it breaks into and the height they take; anywhere else, the plain horizontal box.
#include "runtime/windows/line_layout.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace line_layout_test {

constexpr int Gap = 6, Tall = 22;

// A control of the least and wanted widths given.
class Control final : public QWidget {
public:
    Control(QWidget* parent, int least, int wanted) : QWidget(parent), least_(least), wanted_(wanted) {}
    QSize sizeHint() const override { return {wanted_, Tall}; }
    QSize minimumSizeHint() const override { return {least_, Tall}; }

private:
    int least_, wanted_;
};

// A control of the line: 'L' a label of the width given, 'C' a control.
struct Part {
    char kind;
    int least, wanted;
};

struct Laid {
    std::vector<int> lines; // the line each control stands on, 0 the first
    int height;             // the height the layout asks for at the width
    bool operator==(const Laid&) const = default;
};

void PrintTo(const Laid& laid, std::ostream* out)
{
    *out << "lines";
    for (int line : laid.lines)
        *out << ' ' << line;
    *out << ", height " << laid.height;
}

Laid laidOut(const std::vector<Part>& parts, int width, bool wraps)
{
    QWidget host;
    auto* line = new rt::LineLayout;
    host.setLayout(line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Gap);
    line->setWraps(wraps);
    std::vector<QWidget*> widgets;
    for (const Part& p : parts) {
        QWidget* w = nullptr;
        if (p.kind == 'L') {
            auto* label = new QLabel(&host);
            label->setFixedSize(p.least, Tall);
            w = label;
        } else {
            w = new Control(&host, p.least, p.wanted);
        }
        widgets.push_back(w);
        line->addWidget(w, p.kind == 'C' ? 1 : 0);
    }
    const int height = line->hasHeightForWidth() ? line->heightForWidth(width) : line->sizeHint().height();
    line->setGeometry(QRect(0, 0, width, height));
    Laid laid{{}, height};
    int top = -1, right = -1;
    for (const QWidget* w : widgets) {
        if (w->y() != top) {
            laid.lines.push_back(laid.lines.empty() ? 0 : laid.lines.back() + 1);
            top = w->y();
        } else {
            laid.lines.push_back(laid.lines.back());
            EXPECT_LE(right + Gap, w->x()) << "the controls of a line stand side by side";
        }
        EXPECT_LE(w->x() + w->width(), width) << "the control lies inside the line";
        right = w->x() + w->width();
    }
    return laid;
}

TEST(LineLayout, NarrowerThanItsControlsItBreaksIntoLinesInTheirOrder)
{
    const Part button{'B', 80, 80}, field{'C', 60, 300}, label{'L', 70, 70};
    const struct {
        const char* name;
        std::vector<Part> parts;
        int width;
        Laid laid;
    } cases[] = {
        {"four buttons in 200", {button, button, button, button}, 200, {{0, 0, 1, 1}, 2 * Tall + Gap}},
        {"four buttons in 80", {button, button, button, button}, 80, {{0, 1, 2, 3}, 4 * Tall + 3 * Gap}},
        {"one control wider than the line", {field, button}, 100, {{0, 1}, 2 * Tall + Gap}},
        // 80 + 6 + 70 fits 200, but the label goes with its field.
        {"a label with its field", {button, label, field}, 200, {{0, 1, 1}, 2 * Tall + Gap}},
        {"a label ends the line", {button, button, label}, 200, {{0, 0, 1}, 2 * Tall + Gap}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(laidOut(c.parts, c.width, true), c.laid);
    }
}

TEST(LineLayout, WithRoomForItsControlsOrWhereItMayNotWrapItIsOneLine)
{
    const Part button{'B', 80, 80}, field{'C', 60, 300}, label{'L', 70, 70};
    const std::vector<Part> parts{label, field, button, button};
    const int least = 70 + 60 + 80 + 80 + 3 * Gap;
    for (const int width : {least, least + 200})
        EXPECT_EQ(laidOut(parts, width, true), (Laid{{0, 0, 0, 0}, Tall})) << width;
    EXPECT_EQ(laidOut(parts, least - 1, false).lines, (std::vector<int>{0, 0, 0, 0}));
    // The line's least width is its widest control's where it may wrap.
    QWidget host;
    auto* line = new rt::LineLayout;
    host.setLayout(line);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Gap);
    for (const Part& p : parts)
        line->addWidget(new Control(&host, p.least, p.wanted));
    EXPECT_EQ(line->minimumSize().width(), least);
    line->setWraps(true);
    EXPECT_EQ(line->minimumSize().width(), 80);
}

} // namespace line_layout_test
