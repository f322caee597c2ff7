// The "Поиск" tab of a tree of hospitals: "Найти" runs the report job "0,5,0", which fills the
// thread's memory table M_ with the hospitals it found; the tab's list shows five texts of each,
// "Найдено:" counts them, and the row the user chooses is handed to the window, which selects that
// hospital in its tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace lib {

class HospitalSearchTab {
public:
    // Adds the tab "Поиск" to the sheet and, numbered in this order after it, its list (the five
    // column headers; hiddenColumn, from 1, a column not shown, 0 none), "Найти", the locator,
    // "Найдено:" and the count.
    HospitalSearchTab(rt::Window& w, int sheet, std::vector<std::string> headers, int hiddenColumn = 0);
    ~HospitalSearchTab();
    HospitalSearchTab(const HospitalSearchTab&) = delete;
    HospitalSearchTab& operator=(const HospitalSearchTab&) = delete;

    int tab() const;
    int findButton() const;

    // The list takes its rows; before the window opens.
    void open();
    void close();
    // "Найти": the job fills M_, the list shows what it found, counted, and takes the focus.
    void search();
    // Every event of the window: the texts of the found row the user chose when the event chose one.
    const std::vector<std::string>* chosen(const rt::Event& ev);

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace lib
