// The "Характеристики" tab of the device kinds window: the kind's characteristics (BB4X with each
// one's name from BX) in their hand-made order, beside the classifier of characteristics (groups
// BGX above characteristics BX). The kind's characteristics are inserted, changed and deleted
// through UPBB4X, the classifier's rows through UPBGX and UPBX; up and down exchange the order of
// two neighbours of the kind.
#pragma once

#include "library/browse/view_browse.h"

#include <functional>
#include <memory>

namespace rt {
struct Event;
class Window;
} // namespace rt

namespace standards {

namespace kindCharacteristicControl {
inline constexpr const char* Characteristics = "?KindCharacteristics";
inline constexpr const char* Insert = "?InsertCharacteristic";
inline constexpr const char* Change = "?ChangeCharacteristic";
inline constexpr const char* Delete = "?DeleteCharacteristic";
inline constexpr const char* Up = "?CharacteristicUp";
inline constexpr const char* Down = "?CharacteristicDown";
inline constexpr const char* Tree = "?CharacteristicTree";
inline constexpr const char* TreeInsert = "?InsertClassifierRow";
inline constexpr const char* TreeChange = "?ChangeClassifierRow";
inline constexpr const char* TreeDelete = "?DeleteClassifierRow";
inline constexpr const char* TreeFind = "?FindCharacteristic";
} // namespace kindCharacteristicControl

class KindCharacteristicTab {
public:
    // Builds the tab's controls where the window adds controls now; kind gives the current kind and
    // beforeForm puts it into the BB4 buffer. BB4X, BX and BGX must be open.
    KindCharacteristicTab(rt::Window& w, std::function<int()> kind, std::function<void()> beforeForm);
    ~KindCharacteristicTab();
    KindCharacteristicTab(const KindCharacteristicTab&) = delete;
    KindCharacteristicTab& operator=(const KindCharacteristicTab&) = delete;

    void windowShown();
    void restart();
    bool take(const rt::Event& ev);
    lib::ViewBrowse& list();
    int treeControl() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace standards
