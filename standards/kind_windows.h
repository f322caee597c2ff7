// What the windows of the device kinds share: their tables open for the window's life, the request
// and response protocol of a window procedure, the record buffers read by field, calls of other
// procedures by name with a request, and the group tree of kinds (groups BB4G over subgroups BB4P).
#pragma once

#include "data/table_handle.h"
#include "library/browse/tree_browse.h"
#include "library/forms/update_form.h"

#include <string>
#include <vector>

namespace rt {
struct Event;
class Record;
class TableCopy;
class Window;
} // namespace rt

namespace standards {

// Windows colour numbers of the kinds' lists and trees.
namespace colour {
constexpr int Black = 0;
constexpr int Red = 255;             // RGB 255, 0, 0
constexpr int Yellow = 65535;        // RGB 255, 255, 0
constexpr int LightGreen = 8454016;  // RGB 128, 255, 128
constexpr int Grey = 0x808080;       // RGB 128, 128, 128
inline constexpr int grey(int level) // RGB level, level, level
{
    return level * 0x010101;
}
} // namespace colour

using lib::WindowProtocol;

rt::TableCopy& threadTable(data::TableHandle table);
rt::Record& buffer(data::TableHandle table);
// A field of the calling thread's record buffer: clipped text, number.
std::string bufferText(data::FieldHandle field);
long bufferNumber(data::FieldHandle field);
// Whether a kind's deleted mark is set (not blank).
bool markedDeleted(data::FieldHandle mark);

// Calls a procedure by name with a request on the calling thread; its response.
long callWith(const char* procedure, long request);

// The buttons of a tree that picks a row of one level: Enter or a double click on the tree presses
// "Выбрать"; "Выбрать" takes only a row of that level (when `selecting`), re-read into its table's
// buffer, and closes with RS 1; "Закрыть" closes with RS 2. True when the event was one of these.
bool treePickEvent(lib::TreeBrowse& tree, lib::UpdateForm& form, const rt::Event& ev, int select, int close,
                   int level, bool selecting);

// Reads the record whose single-field key holds the value; the buffer is cleared, keeping the value,
// when there is none. True when found.
bool readByNumber(data::KeyHandle key, data::FieldHandle field, long value);

// The group tree of the kinds: the root "Группа\Подгруппа\Вид", groups (BB4G by BB4G:KGR) on a grey
// background, their subgroups (BB4P by BB4P:KGR), opened fully expanded. Insert, change and
// delete call UPBB4G on a group and UPBB4P on a subgroup; an insert adds one level below the
// highlighted row (on a subgroup, another subgroup of its group).
// The tree control of the group tree, "?Tree": the rows' text, and the group and subgroup numbers in
// hidden columns (0 and 0 on the root, the group and 0 on a group).
int addGroupTree(rt::Window& window);

class GroupTree : public lib::TreeBrowse {
public:
    GroupTree(rt::Window& window, int tree, int groupBackground);
    int CallBack(int level, int code, int argument) override;

    // The level (0 root, 1 group, 2 subgroup) of the tree's row, from 1; -1 when no row.
    int rowLevel(int row) const;
    int selectedLevel() const;
    // Selects the subgroup's row when the tree shows it; true when it did.
    bool selectSubgroup(long group, long subgroup);
    // Finds the subgroup under the tree's search.
    void search(int button);

private:
    int groupBackground_;
};

} // namespace standards
