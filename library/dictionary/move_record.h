// Lists that users arrange by hand: the current record and its neighbour in an order key exchange
// their order values, inside one transaction over the table, so that no row is lost and no two rows
// are left with one number whatever fails.
//
//   MoveRec("UP", "S4VIDD", "S4:Kpp", "S4:PP");        // the formula function: "Ok" or ""
//   ExchangeOrder(fin2, F2::KPP, F2::PP, OrderStep::Down); // a window's up and down buttons
#pragma once

#include <string>
#include <string_view>

namespace rt {
class TableCopy;
}

namespace lib {

// Moves the calling thread's current record of the table (just re-read by the caller) one place in
// the order key: "UP" towards the start, any other direction towards the end. The neighbour must
// agree with the record in the key's other components and have an order value of at least 1.
// Returns "Ok" when the two records exchanged their order values (the record buffer then holds the
// moved record), an empty text when there was nothing to move or the write failed (nothing
// changed), or the refusal text when the thread's formula test mode forbids the write. It waits
// up to a second for the transaction and shows no warning.
std::string MoveRec(std::string_view direction, std::string_view table, std::string_view orderKey,
                    std::string_view orderField);

enum class OrderStep { Up, Down };

// The same exchange for a window's up and down buttons, on the table's current record (re-read
// inside the transaction) by key and field index: true when the two rows exchanged their numbers
// and the record buffer holds the moved record. At either end (or at the edge of the parent, where
// the key has components before the order field) nothing changes and nothing is said. A
// transaction that cannot start within timeoutSeconds gives warning 34; a failed write rolls
// everything back and gives warning 15; the buffer then holds the record as it was.
bool ExchangeOrder(rt::TableCopy& table, int orderKey, int orderField, OrderStep step,
                   int timeoutSeconds = 10);

} // namespace lib
