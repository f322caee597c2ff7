// EventTable: the dispatch of a window that is a small class. Each row names a control, the event
// of it that the window answers (a press, Accepted, unless told) and the owner's method that answers
// it; take() runs the first row that fits the event and tells whether one did, so that the event
// goes on to the window's lists only when no handler took it.
//
//   class Chooser {
//       void run() { lib::takeEvents(w, *this, &Chooser::take); }
//       void chooseProgram();
//       void closeWindow();
//       void take(const rt::Event& ev)
//       {
//           const lib::EventTable<Chooser> handlers{{c.choose, &Chooser::chooseProgram},
//                                                   {c.close, &Chooser::closeWindow}};
//           if (!handlers.take(*this, ev))
//               list.TakeEvent(ev);
//       }
//   };
//
// A row whose control is 0 (a control the window did not build) never fits: window events, which
// name no control, are the owner's to take before or after the table.
#pragma once

#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace lib {

template <class Owner> class EventTable {
public:
    struct Row {
        int control = 0;
        // A method of the owner, or anything callable with the owner (a method given an argument).
        std::function<void(Owner&)> handler;
        int event = rt::event::Accepted;
    };

    EventTable(std::initializer_list<Row> rows) : rows_(rows) {}

    void add(Row row) { rows_.push_back(std::move(row)); }

    bool take(Owner& owner, const rt::Event& ev) const
    {
        if (ev.control == 0)
            return false;
        for (const Row& r : rows_)
            if (r.control == ev.control && r.event == ev.number) {
                r.handler(owner);
                return true;
            }
        return false;
    }

    // A press of the control (its Accepted event), for a window that has already sorted its events.
    bool press(Owner& owner, int control) const
    {
        rt::Event ev;
        ev.number = rt::event::Accepted;
        ev.control = control;
        return take(owner, ev);
    }

private:
    std::vector<Row> rows_;
};

// The window's loop: every event, until the window closes, to the owner's take().
template <class Owner> void takeEvents(rt::Window& w, Owner& owner, void (Owner::*take)(const rt::Event&))
{
    rt::Event ev;
    while (w.next(ev))
        (owner.*take)(ev);
}

} // namespace lib
