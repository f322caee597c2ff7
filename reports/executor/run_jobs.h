// Starting jobs by key: the job key as callers pass it ("0,7,2,H") and the choice of the output
// kind, which sets whether the run writes HTML and the program that opens its result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reports::executor {

// Group, subgroup and number, and the optional output kind. Number 0 names no particular job.
struct JobKey {
    std::int64_t group = 0;
    std::int64_t subgroup = 0;
    std::int64_t number = 0;
    std::string kind; // "H", "E", "W", "T", '' or any other text, blanks cut
};

// The key's elements separated by commas; a missing or non-numeric number element reads as 0.
JobKey parseJobKey(std::string_view key);

// Clears the thread's job state, then sets YESHTML and the run's viewer program for the output
// kind (compared as a whole text). A kind whose program is not configured falls back to the HTML
// browser, except the empty kind, which opens nothing.
void SetOutputKind(std::string_view kind);

} // namespace reports::executor
