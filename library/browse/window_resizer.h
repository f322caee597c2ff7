// Keeping a window's controls in proportion when the user resizes the window, and the list zoom.
//
// Controls that the window layer lays out (rows of a window or a tab) follow the window through
// their layout already; the resizers move and size by hand only the controls that no layout holds.
// Both resizers enforce the window's size limits and tell their procedure what changed.
#pragma once

#include <string>
#include <vector>

namespace rt {
class Window;
}

namespace lib {

struct WindowGeometry {
    long XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;
};

class WindowResizer {
public:
    struct Control {
        int ID = 0;
        int TYPE = 0;        // the control's kind (rt::ControlKind)
        int POSSTRATEGY = 0; // 0: position proportional to the window
        int RESSTRATEGY = 0; // bit 1 keeps the width, bit 2 keeps the height
        WindowGeometry POS;
    };

    // kind 2 keeps the natural height of entries, drop lists and spins and the size of buttons,
    // check boxes and option groups; other kinds scale every control. A minimum or maximum of 0
    // takes the window's present width or height.
    void Init(rt::Window& window, int kind, bool setMinimum, int minWidth = 0, int minHeight = 0,
              bool setMaximum = false, int maxWidth = 0, int maxHeight = 0);
    // On event 1023 (Resize): Resize().
    bool TakeEvent(int eventNumber);
    // False when the window's size did not change since the last call.
    bool Resize();
    void Kill();

    long WININIT = 0;
    WindowGeometry ORIGWIN, PREVIOUSWIN;
    std::vector<Control> CONQUEUE;

private:
    rt::Window* window_ = nullptr;
};

class ProportionalResizer {
public:
    struct Control {
        int N = 0;
        int X = 0, Y = 0, W = 0, H = 0;
        double RX = 0, RY = 0, RW = 0, RH = 0;
    };

    void Init(rt::Window& window, bool resizeWidth = true, bool resizeHeight = true,
              bool originalIsMinimum = true, bool borderBeyondMinimum = false);
    void AddControl(int control, double rx, double ry, double rw, double rh);
    bool TakeEvent(int eventNumber);
    // True when the total of visible rows of the registered lists changed (the procedure refills).
    bool Resize();
    void Kill();

    int ORIGWINW = 0, ORIGWINH = 0, LASTWINW = 0, LASTWINH = 0, LASTBROWSEROWS = 0;
    bool RESIZEW = true, RESIZEH = true, ORIGISMIN = true, BORDERBEYONDMIN = false;
    int NCONTROLS = 0;
    std::vector<Control> CONTROL;

private:
    rt::Window* window_ = nullptr;
};

// The font of a list: "+" 2 points larger, "-" back to 8 points; any other text does nothing.
void ZOOMLIST(rt::Window& window, int control, const std::string& operation);

} // namespace lib
