// The operation words of the checked record steps. The integrity routines are written in these
// words; a word that is none of them does nothing.
#pragma once

#include <string_view>

namespace lib {

enum class PutWord { None, LogPut, Next, Upd, Rest, Commit };
enum class DeleteWord { None, Log, Del, DelC, DelS, Next, Rest };

// The word as the caller wrote it; trailing blanks are ignored, letter case is not.
PutWord putWordOf(std::string_view word);
DeleteWord deleteWordOf(std::string_view word);

} // namespace lib
