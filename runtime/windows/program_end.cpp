/*
 * Holds one exit status for the whole process, 0 until set; each later call overwrites it.
 */
#include "runtime/windows/program_end.h"

namespace rt {

namespace {
int status = 0;
} // namespace

void setExitStatus(int s)
{
    status = s;
}

int exitStatus()
{
    return status;
}

} // namespace rt
