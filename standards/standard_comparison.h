// The comparison of the hospitals' departments with the equipment standard, as the hospital's and the
// region's windows draw it: a tree by kind of help (hospital > kind of work > kind of help > branch >
// department > device-kind row) and a tree by department (hospital > branch > department > kind of
// help > device-kind row), with regions and their districts above the hospitals in the region's
// window. Each device-kind row shows what its department holds against what the standard requires
// for the department's capacity.
#pragma once

#include "standards/department_standard.h"

#include "library/browse/tree_browse.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace standards {

// Finds the unit of the kind of help (B91:ID) that stands for the kind of department (AA11:CODOID),
// into BB92's buffer; the buffer is cleared when there is none. True when found.
bool findDepartmentUnit(const std::string& kindOfHelp, long departmentKind);
// Whether a department of the branch (AA10:IDF) has a unit in the kind of help; the departments are
// tried in their order until one has. The unit found stays in BB92's buffer.
bool branchHasUnit(const std::string& branch, const std::string& kindOfHelp);
// Whether a licence of the hospital that still counts on the day lists the kind of work.
bool licenceCovers(const std::string& hospital, long kindOfWork, std::int32_t today);

enum class ComparisonScope { Hospital, Region };
enum class ComparisonOrder { ByKindOfHelp, ByDepartment };

// The row colour of a kind of help that no valid licence covers.
constexpr int Unlicensed = 0x000000FF;

class ComparisonTree final : public lib::TreeBrowse {
public:
    ComparisonTree(rt::Window& w, int list, ComparisonScope scope, ComparisonOrder order);

    int CallBack(int level, int code, int argument) override;

    // The level of the device-kind rows, and of the departments.
    int deviceKindLevel() const;
    int departmentLevel() const;
    // The row's level (from 1; 0 the root or no row) and the department it stands under (blank above
    // the departments).
    int rowLevel(long row) const;
    std::string rowDepartment(long row) const;

    // The icon pictures of the scope's trees; byDepartment: the second tab's spelling.
    static std::vector<std::string> icons(ComparisonScope scope, bool byDepartment);

private:
    void fill(int level);
    bool keep(int level);
    // The level of a role in this tree: 0 when the tree has no such level.
    int levelOf(int role) const;
    int roleOf(int level) const;

    ComparisonScope scope_;
    ComparisonOrder order_;
    std::vector<int> roles_; // the role of each level, from level 1
    std::string department_; // the department the rows being read stand under
    std::string capacity_;   // and its capacity as typed
    std::string count_;      // the standard count of the device-kind row read last
    bool licensed_ = true;   // of the kind of help read last
    DepartmentHoldings holdings_;
    std::map<std::pair<std::string, long>, bool>
        licences_; // whether a valid licence covers (hospital, kind of work)
};

} // namespace standards
