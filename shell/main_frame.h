// The main frame "Ярвень": the multiple-document window with the menu from which every other window
// is started, the folders in its tool bar and the weekday and date in its status bar. It runs on the
// first program thread until it is closed.
#pragma once

class QMainWindow;

namespace shell {

// Opens the frame on the current program thread and serves its events until the frame closes (its
// close box, "Выход", or a close-down posted to the thread). Before it returns, every other thread
// is closed down, so that no window outlives the frame's window area.
void MAINFRAME();

// The frame's window while MAINFRAME runs, else nullptr. Its object name is "P1$APPFRAME"; the menu
// entries are QActions named by their control names ("?TREE"), the folder texts "?GLO:PATHBASE1"
// and "?GLO:PATHBASE", the status bar's date zone "?STATUS2".
QMainWindow* frameWindow();

} // namespace shell
