// The equipment standard's arithmetic shared by the centre's tree and the hospital's and region's
// comparison windows: capacity levels (their stored form and the choice of a unit's level for a
// department's capacity), a requirement's cell text, the quantity a department holds towards a
// device-kind row, the "held/required" text, and whether a licence still counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

// The stored form of a typed capacity level: a whole number from 1 to 9999 right-aligned in four
// positions (so that the key's text order is the numeric order), or ">" for "any larger". A text
// that is not a number counts by its first character, which must be ">". Nothing when the text
// is refused (0, a number above 9999, a fraction, a negative number, any other text).
std::optional<std::string> capacityLevel(std::string_view typed);

// A stored level as it is shown: its leading blanks removed.
std::string shownLevel(std::string_view stored);

// The index of the level chosen for a capacity among a unit's level labels given in key order:
// the first label that is ">" or, for a capacity other than 0, whose bound is at least the
// capacity. -1 when none fits.
int chooseCapacityLevel(const std::vector<std::string>& labels, std::int64_t capacity);
// The same for a department's capacity as typed (AA11:MO): its value as a number, so that a text
// that is not a number counts as 0 and takes the ">" level.
int chooseCapacityLevel(const std::vector<std::string>& labels, std::string_view capacity);

// The text of one requirement cell: a quantity above 0 with one blank after it, then the comment
// in brackets when it is not blank, all cut to 59 characters; without a quantity the bracketed
// comment alone, or nothing.
std::string requirementText(std::int64_t quantity, std::string_view comment);

// The text of a standard count: held, "/", then the requirement's cell text ("1/2 (По требованию)",
// "3/").
std::string standardCountText(std::int64_t held, std::int64_t required, std::string_view comment);

// One device as the standard count sees it.
struct CountedDevice {
    std::int64_t kind = 0;     // the device's kind code
    std::int64_t quantity = 0; // how many the record stands for (a group device more than 1)
    bool component = false;    // the device is a component of another one
    bool writtenOff = false;   // the device has a write-off date
};

// The quantity a department holds towards a device-kind row: the department's own devices of the
// row's kind that are neither components nor written off, plus the devices linked to the row
// (of any kind) that are not written off.
std::int64_t heldQuantity(const std::vector<CountedDevice>& departmentDevices, std::int64_t kind,
                          const std::vector<CountedDevice>& linkedDevices);

// A licence counts while its end date is today or later and it is not annulled; a licence without
// an end date (0) does not count. Dates are day numbers.
bool licenceCounts(std::int64_t endDate, std::int64_t annulledDate, std::int64_t today);

} // namespace lib
