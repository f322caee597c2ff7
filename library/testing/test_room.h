// The room a user's windows open in, for window tests: a main window of the program frame's size
// (1024 × 700) with a menu bar, a tool bar of one line, a status bar and the window area in the
// middle, which it makes the windows' area for as long as it lives. A window that fits() there fits
// the frame.
//
//   TEST(DeviceCard, FitsTheFrame)
//   {
//       lib::TestRoom room;
//       lib::WindowDriver driver; // after the room: its end closes the windows before the room goes
//       driver.start(...);
//       EXPECT_TRUE(driver.window("Редактирование записи").fits());
//   }
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace lib {

class TestRoom {
public:
    static constexpr int Width = 1024;
    static constexpr int Height = 700;

    TestRoom();
    ~TestRoom();
    TestRoom(const TestRoom&) = delete;
    TestRoom& operator=(const TestRoom&) = delete;

    QMdiArea* area() const { return area_; }
    QMainWindow& frame() { return frame_; }

private:
    QMainWindow frame_;
    QMdiArea* area_ = nullptr;
};

} // namespace lib
