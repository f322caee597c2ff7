/*
 * Answers both dialog calls at once: each returns a copy of the text it was given.
 */
#include "reports/operation_dialogs/operation_dialogs.h"

namespace reports {

std::string OperationDialog(std::string_view prog, std::string_view)
{
    return std::string(prog);
}

std::string SqlDialog(std::string_view, std::string_view, std::string_view text, std::string_view)
{
    return std::string(text);
}

} // namespace reports
