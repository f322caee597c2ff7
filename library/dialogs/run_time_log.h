// The run-time message log of a program thread: report jobs collect their messages in it and the
// report executor shows them at the end of a job.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// operation (any case, leading blanks ignored):
//   "RTMESS"   appends the text as a new line (a blank text or an unfilled placeholder is ignored);
//   "RTVIEW"   shows the log with MsgBX under "RunTime сообщения!" when it has more than one line,
//              and empties it in any case;
//   "RTNOSORT" sets the job state's RTNOSORT flag.
// Always returns ''.
std::string SetTEMP(std::string_view operation, std::string_view text = {});

} // namespace lib
