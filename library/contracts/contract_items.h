// The devices a service contract covers (AA18): a device put under the contract or taken off it at
// once, each in its own transaction, as the hospital's and the organisation's contract lists do.
#pragma once

#include <string>

namespace lib {

// Adds the device `device` (AA15:IDMT) to the contract `contract` (AA17:IDD) with no cost, no
// justification, coefficient 0 and on service, or removes its row, in a transaction with a
// 1-second time-out; a failure is rolled back without a word. False when nothing was written.
// Runs on a program thread with AA18 open.
bool writeContractItem(const std::string& contract, const std::string& device, bool add);

} // namespace lib
