/*
 * Turns an operation word into its enum value by exact comparison after dropping trailing blanks.
 */
#include "library/checked/checked_words.h"

namespace lib {
namespace {

std::string_view clipped(std::string_view word)
{
    // "NEXT  " has its last non-blank at index 3 and gives 4 characters; an empty or all-blank
    // word gives an empty view, which matches nothing.
    const std::size_t end = word.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : word.substr(0, end + 1);
}

} // namespace

PutWord putWordOf(std::string_view word)
{
    word = clipped(word);
    if (word == "LOGPUT")
        return PutWord::LogPut;
    if (word == "NEXT")
        return PutWord::Next;
    if (word == "UPD")
        return PutWord::Upd;
    if (word == "REST")
        return PutWord::Rest;
    if (word == "COMMIT")
        return PutWord::Commit;
    // Words of the delete list, such as "LOG", end here too.
    return PutWord::None;
}

DeleteWord deleteWordOf(std::string_view word)
{
    word = clipped(word);
    if (word == "LOG")
        return DeleteWord::Log;
    if (word == "DEL")
        return DeleteWord::Del;
    if (word == "DELC")
        return DeleteWord::DelC;
    if (word == "DELS")
        return DeleteWord::DelS;
    if (word == "NEXT")
        return DeleteWord::Next;
    if (word == "REST")
        return DeleteWord::Rest;
    return DeleteWord::None;
}

} // namespace lib
