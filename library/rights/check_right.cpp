/*
 * Decides whether a record form may go on with a request, from the current group's switch for the
 * area, and turns the request into 0 when that switch is blank.
 */
#include "library/rights/check_right.h"

#include "library/globals/globals.h"

#include <string>

namespace lib {

namespace {

std::string areaKey(std::string_view area)
{
    std::string key(area.substr(0, 4));
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return key;
}

bool switchSet(const std::string& value)
{
    return !value.empty() && value[0] != ' ';
}

} // namespace

long CHECKRIGHT(std::string_view area, long& request)
{
    const std::string key = areaKey(area);
    const glo::CurrentGroup& group = glo::currentGroup();
    const std::string* right = nullptr;
    if (key == "DICT")
        right = &group.DICT;
    else if (key == "CLAS")
        right = &group.CL;
    else if (key == "SERT")
        right = &group.SERT;
    // An area without a switch of its own, such as "LPU", passes with its request untouched.
    if (!right || switchSet(*right))
        return 1;
    if (request == 1 || request == 3) {
        request = 0;
        return 0;
    }
    request = 0;
    return 1;
}

} // namespace lib
