// How the widgets of a window measure while the window takes its opening size (inside of the window
// layer; not for callers). A window opens wide enough for the whole of what its widgets hold where its
// room allows: every tab of its sheets under the whole bar of their titles, and every column of its
// lists. Where the room does not allow that, it measures again with them giving way (bars shortening
// their titles, lists scrolling their columns sideways) and then takes its room's width.
#pragma once

class QWidget;

namespace rt {

namespace opening {

// A way of measuring in force while an object of it is in scope; every layout of the window, and the
// sheets and lists under it, measure again when it starts and when it ends.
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

// Every sheet measures as if all its tabs were shown, with the whole bar of their titles; every list
// measures all its shown columns.
class Whole : public Measuring {
public:
    explicit Whole(QWidget* window);
};

// With Whole: every bar measures as the toolkit measures a bar with arrows (200 pixels at most), and
// every list as one that scrolls its columns sideways beyond its widest: the window measures what it
// needs when they give way.
class GivingWay : public Measuring {
public:
    explicit GivingWay(QWidget* window);
};

bool whole();     // a Whole is in scope
bool givingWay(); // a GivingWay is in scope

} // namespace opening

// The widget and every widget and layout between it and the window measure again.
void measureAgain(QWidget* widget, const QWidget* window);

// The widget stands in the part of its window that scrolls inside the window (window_fit.cpp). That
// part lays its rows out in the room of its view: its sheets measure the page they show, not their
// tallest.
bool inScrollingPart(const QWidget* widget);
// The object name of that part's scroll area.
inline constexpr const char* ScrollingPartName = "?SCROLL";

} // namespace rt
