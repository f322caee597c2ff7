// MoveRec: one step up or down in a list that users arrange by hand, by exchanging the order
// values of the current record and its neighbour in the order key.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// Moves the calling thread's current record of the table (just re-read by the caller) one place in
// the order key: "UP" towards the start, any other direction towards the end. The neighbour must
// agree with the record in the key's other components and have an order value of at least 1.
// Returns "Ok" when the two records exchanged their order values (the record buffer then holds the
// moved record), an empty text when there was nothing to move or the write failed (nothing
// changed), or the refusal text when the thread's formula test mode forbids the write.
std::string MoveRec(std::string_view direction, std::string_view table, std::string_view orderKey,
                    std::string_view orderField);

} // namespace lib
