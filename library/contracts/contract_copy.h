// The copy of a hospital's service contract (AA17) with its kinds of work (AA17VD) and its items
// (AA18), used by the hospital card's contracts and by the service organisation's contracts.
#pragma once

#include <string>

namespace lib {

// Copies the contract whose identifier `AA17:IDD` is `contract`: the copy takes a new identifier
// (NewID), the number "xx-" followed by that identifier (cut to 50 characters), the start and the
// end of validity one day later (an empty date stays empty), the rest of the contract, every kind
// of work and every item. All of it is added in one transaction (1 second to start): a failure adds
// nothing, shows warning 14 and returns an empty text. Returns the copy's identifier. Runs on a
// program thread; the record buffers of AA17, AA17VD and AA18 are left as they were.
std::string copyServiceContract(const std::string& contract);

} // namespace lib
