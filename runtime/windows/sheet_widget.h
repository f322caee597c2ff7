// The widget of every tab sheet of a window (inside of the window layer; not for callers): a tab
// widget whose pages behind hidden tabs claim no room while the window is laid out, but count when
// the window takes its opening size.
// - Laid out, a sheet needs and wants what its shown pages need and want: a sheet that shows no tab
//   neither needs nor takes the room of its pages, and leaves it to the lists beside it.
// - While the window measures its opening size (a WholeSheets in scope), every page counts, shown
//   or not, so that the window has room for the tabs its procedure shows later, and so does the
//   whole bar of its tabs' titles (unless a ShortBars is in scope too).
// - A bar narrower than its tabs' titles (the window's room is) shortens its long titles, a short one
//   staying whole, before it hides tabs behind its arrows.
#pragma once

#include <QTabWidget>

namespace rt {

class SheetWidget final : public QTabWidget {
public:
    explicit SheetWidget(QWidget* parent);

    // Shows or hides the tab of the page; a sheet that shows no tab does not grow with its window.
    void showTab(QWidget* page, bool shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A way of measuring in force while an object of it is in scope; the sheets under the window and
    // the layouts around them measure again when it starts and when it ends.
    class Measuring {
    public:
        Measuring(QWidget* window, int& inForce);
        ~Measuring();
        Measuring(const Measuring&) = delete;
        Measuring& operator=(const Measuring&) = delete;

    private:
        QWidget* window_;
        int& inForce_;
    };
    // Every sheet measures as if all its tabs were shown.
    class WholeSheets : public Measuring {
    public:
        explicit WholeSheets(QWidget* window) : Measuring(window, whole_) {}
    };
    // With WholeSheets, every bar counts as the toolkit measures a bar with arrows (200 pixels at
    // most): the window measures what it needs when its tabs' titles give way.
    class ShortBars : public Measuring {
    public:
        explicit ShortBars(QWidget* window) : Measuring(window, short_) {}
    };

private:
    QSize wholeSizeHint() const;
    static int whole_;
    static int short_;
};

// The widget and every widget and layout between it and the window measure again.
void measureAgain(QWidget* widget, const QWidget* window);

} // namespace rt
