// The tab "План развития" of the norms window: the development plan of the hospital in the AA1
// buffer, its header (AN2), its lines (AN21) with each year's quantity grown by the devices attached
// to the line in that year (AN22), attaching and detaching the selected device, finding a device's
// line, and the report job that makes a new plan.
#pragma once

#include "library/browse/view_browse.h"

#include <memory>
#include <string>

namespace rt {
class Window;
struct Event;
} // namespace rt

namespace operations {

class PlanTab {
public:
    // Builds the tab's controls into the tab (the window's current container).
    explicit PlanTab(rt::Window& window);
    ~PlanTab();

    int tieButton() const { return tieButton_; }
    int list() const { return list_; }
    lib::ViewBrowse& lines() { return *lines_; }

    // The header read for the hospital and shown: the start year, the name, the year columns.
    void setUpHeader();
    // Whether the device is in the plan.
    static bool holds(const std::string& device);
    // The device leaves the plan when it is in it; else it joins the selected line in the year of
    // the current column, when that column is a year whose shown quantity is not zero. True when
    // the plan changed.
    bool tie(const std::string& device);
    // The line the device is attached to becomes the selected one, its first year current.
    void findLine(const std::string& device);
    // The tab's own events (the lines list, "Новый план "); true when the event ends here.
    bool takeEvent(const rt::Event& event);

private:
    // The lines read anew, the selected one staying selected.
    void reload();

    rt::Window& window_;
    int year_ = 0, name_ = 0, list_ = 0, tieButton_ = 0, newPlan_ = 0;
    std::unique_ptr<lib::ViewBrowse> lines_;
};

} // namespace operations
