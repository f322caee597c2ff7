/*
 * Collects messages in the current job state and hands them out in one box; an unknown operation
 * changes nothing.
 */
#include "library/dialogs/run_time_log.h"

#include "library/dialogs/job_state.h"
#include "library/dialogs/text_window.h"
#include "runtime/values/text.h"

namespace lib {

std::string SetTEMP(std::string_view operation, std::string_view text)
{
    const std::string op(rt::clip(trimLeft(upperText(operation))));
    JobState& job = jobState();
    if (op == "RTMESS") {
        if (ParamValue(text).empty())
            return {};
        if (!job.RTMESS.empty())
            job.RTMESS += "\r\n";
        job.RTMESS += text;
    } else if (op == "RTVIEW") {
        const std::string log = std::move(job.RTMESS);
        // A moved-from string has an unspecified value, hence the clearing. A log without a '\r'
        // is dropped unseen.
        job.RTMESS.clear();
        if (log.find('\r') != std::string::npos)
            MsgBX(log, "RunTime сообщения!");
    } else if (op == "RTNOSORT") {
        job.RTNOSORT = 1;
    }
    return {};
}

} // namespace lib
