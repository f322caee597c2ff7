// The components of a device: the AA15 records whose parent link AA15:IDMTC holds the device's
// identifier AA15:IDMT. The equipment trees and the quick device list change them together with
// their device, so the routines live here, below every window that calls them.
#pragma once

#include <functional>
#include <string_view>

namespace rt {
class Record;
}

namespace lib {

// Applies change to every stored component of the device `parent` and writes it back, read through
// the thread's AAA15 in the order of its key KIDMTC. Runs inside the caller's transaction (AAA15 is
// opened for the call when the caller has not): 0, or the first failed read's or write's error,
// after which the caller rolls back. A blank parent has no components.
int ChangeComponents(std::string_view parent, const std::function<void(rt::Record&)>& change);

// Frees the components of the device `parent` (deleted by the caller): their parent link is
// blanked, so that they become ordinary devices of their departments. All of them or none, in one
// transaction started within 2 seconds; a failure rolls back and shows standard warning 15.
// True when done (also when there was nothing to free).
bool FreeComponents(std::string_view parent);

} // namespace lib
