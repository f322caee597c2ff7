// The editing of the hospital equipment tree TRLPU1: its update callback, which opens the form of
// the row's level with the record buffers and GLO:IDMTC prepared; the moving of devices and
// components between departments and sets of one hospital; the usage log of a device.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace lib {
class TreeBrowse;
}
namespace rt {
class Record;
class Window;
struct Event;
} // namespace rt

namespace hospital {

// The levels of the tree.
namespace treeLevel {
constexpr int Hospital = 1, Subordinate = 2, Department = 3, Device = 4, Component = 5;
}

// The row's own fields, after the tree class's: whether a device has components ("1"), whether the
// record has a built-in measuring instrument, its identifier and its parent's.
namespace treeRowField {
constexpr std::size_t AAA_15 = 0, AAA_150 = 1, AA15IDMT = 2, AA15IDMTC = 3, Count = 4;
}

class EquipmentEdits {
public:
    EquipmentEdits(lib::TreeBrowse& tree, int moveButton);
    ~EquipmentEdits();
    EquipmentEdits(const EquipmentEdits&) = delete;
    EquipmentEdits& operator=(const EquipmentEdits&) = delete;

    // The tree's update callback for a row of the level: the form's response, 0 when nothing was
    // done.
    int update(int level, int action);

    // An event of the window before the tree sees it: true when it was taken here (the row chosen
    // as the target of a pending move).
    bool takeEvent(const rt::Event& ev);
    // "Переместить": starts a move on a device or component row, or cancels a pending one.
    void pressMove();
    // "Интенсивность": the usage log of the selected device or component.
    void showUsage();

    bool moving() const { return !moved_.empty(); }

private:
    int selectedLevel() const;
    void prepareInsert();
    int callCard(int level, int action);
    void chooseTarget();
    bool writeMove(int targetLevel);
    void finishMove();

    lib::TreeBrowse& tree_;
    rt::Window& w_;
    int moveButton_;
    bool doubleClick_ = false;
    std::unique_ptr<rt::Record> prepared_; // the record image an insert starts from (none: empty)
    std::string pendingFree_;              // the device whose components a completed delete frees
    // The pending move: the moved record's identifier, its level, its hospital and whether it is a
    // device with components.
    std::string moved_;
    int movedLevel_ = 0;
    std::string sourceHospital_;
    bool movedWithComponents_ = false;
};

} // namespace hospital
