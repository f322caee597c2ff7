// The status the program exits with. A fatal end (a missing system file, a refused data version, a
// failed login) keeps a status other than 0; the ordinary end of the frame does not take it back.
#pragma once

namespace rt {

constexpr int FatalEnd = 1;

void setExitStatus(int status);
int exitStatus();

} // namespace rt
