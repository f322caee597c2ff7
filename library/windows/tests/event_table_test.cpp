// The event table: which row answers which event, and what goes on to the lists.
#include "library/windows/event_table.h"

#include <gtest/gtest.h>

#include <string>

namespace event_table_test {

// Checks that the table runs the first row matching both control and event, and that it reports
// whether one did. Each case sends one event to the table and compares the result and the owner's
// call string, to which every handler appends its own text.
struct Owner {
    std::string calls;
    void save() { calls += "save;"; }
    void close() { calls += "close;"; }
    void pick(int tab) { calls += "pick" + std::to_string(tab) + ";"; }
};

struct Case {
    const char* name;
    rt::Event event;
    bool taken;
    const char* calls;
};

TEST(EventTable, AnswersTheRowOfTheControlAndEvent)
{
    const lib::EventTable<Owner> table{{3, &Owner::save},
                                       {4, &Owner::close},
                                       {0, &Owner::close}, // a control not built
                                       {5, [](Owner& o) { o.pick(2); }, rt::event::NewSelection},
                                       {3, &Owner::close}}; // the first row that fits answers
    const Case cases[] = {
        {"pressOfSave", {rt::event::Accepted, 3}, true, "save;"},
        {"pressOfClose", {rt::event::Accepted, 4}, true, "close;"},
        {"otherEventOfSave", {rt::event::NewSelection, 3}, false, ""},
        {"newSelectionWithArgument", {rt::event::NewSelection, 5}, true, "pick2;"},
        {"pressOfUnlisted", {rt::event::Accepted, 9}, false, ""},
        {"windowEventNamesNoControl", {rt::event::Accepted, 0}, false, ""},
    };
    for (const Case& c : cases) {
        // A new owner for each case, so that calls recorded by an earlier one cannot leak into
        // this comparison.
        Owner o;
        EXPECT_EQ(table.take(o, c.event), c.taken) << c.name;
        // The whole string is compared, which also catches a second handler: a press of control 3
        // must give "save;" and not "save;close;", though two rows fit it.
        EXPECT_EQ(o.calls, c.calls) << c.name;
    }
}

} // namespace event_table_test
