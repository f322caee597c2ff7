// The "Поиск" tab of the device kinds window: "Найти" runs the search jobs of the job list (the
// user picks one of the group "0,3,0"), which fill the thread's memory table _MEMORY_ with the kinds
// found (name, code, English name); the list then shows them.
#pragma once

#include <memory>
#include <string>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace standards {

namespace kindSearchControl {
inline constexpr const char* Upper = "?UpperSheet";
inline constexpr const char* Found = "?FoundKinds";
inline constexpr const char* Text = "?SearchText";
inline constexpr const char* Count = "?FoundCount";
inline constexpr const char* Find = "?RunSearch";
} // namespace kindSearchControl

class KindSearchTab {
public:
    // Builds the tab's controls where the window adds controls now.
    explicit KindSearchTab(rt::Window& w);
    ~KindSearchTab();
    KindSearchTab(const KindSearchTab&) = delete;
    KindSearchTab& operator=(const KindSearchTab&) = delete;

    // Every event of the window; true when it was the tab's. A new highlighted result sets
    // `followed` to the kind's name it shows.
    bool take(const rt::Event& ev, std::string& followed);
    // The name of the highlighted result; empty when there is none.
    std::string highlighted() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace standards
