/*
 * Keeps a single file error for the whole process, each new one replacing the last, and words
 * errors as text with a code.
 */
#include "library/warnings/held_error.h"

#include <utility>

namespace lib {
namespace {

FileErrorInfo& held()
{
    static FileErrorInfo error;
    return error;
}

} // namespace

std::string errorLineOf(const FileErrorInfo& error)
{
    // For code 90 the number in brackets is driverCode, not 90.
    if (error.code == 90)
        return error.driverText + " (" + std::to_string(error.driverCode) + ")";
    return error.text + " (" + std::to_string(error.code) + ")";
}

const FileErrorInfo& heldFileError()
{
    return held();
}

void holdFileError(FileErrorInfo error)
{
    held() = std::move(error);
}

FileErrorInfo takeHeldFileError()
{
    // Leaves a default-constructed error behind, so a second take does not return the same error
    // again.
    return std::exchange(held(), FileErrorInfo{});
}

} // namespace lib
