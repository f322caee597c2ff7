// How the table directory reads a table name: a label, a field prefix with its colon, or the
// table's number in the directory, in any letter case and with blanks around it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace data {

// Longest name the directory looks at; the rest is ignored.
inline constexpr std::size_t TableNameLength = 40;

// Leading and trailing blanks removed, upper case, at most TableNameLength characters.
std::string normaliseTableName(std::string_view name);

// The number a normalised name gives when it is the decimal text of 1..count (no sign, no
// leading zeros, nothing else); 0 otherwise.
int tableNumberOfName(std::string_view normalised, int count);

// Label and prefix of one directory entry, in directory order. The prefix is without its colon.
struct TableNames {
    std::string_view label;
    std::string_view prefix;
};

// Finds a table among the entries by label, prefix with its colon or number. Each entry answers
// to its three names; as every label, prefix and number occurs once, a lookup by map gives the
// same answer as trying the entries in order.
class TableNameIndex {
public:
    explicit TableNameIndex(const std::vector<TableNames>& entries);
    // Number 1..size() of the table the (not yet normalised) name names, 0 when none.
    int find(std::string_view name) const;
    int size() const { return count_; }

private:
    std::unordered_map<std::string, int> byName_;
    int count_ = 0;
};

} // namespace data
