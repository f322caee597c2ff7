// Formula functions over objects that live across formula calls, and over the code pages of texts.
//
// AnyCLS(name, op, arg) reaches the running thread's class instances by name (reports/
// class_instances.h): "INIT" makes an instance of the class arg and gives its number, "EXE" and
// "GET" hand a LOOP instance one of its operations (arg: the word, a blank, its parameter) and give
// any other instance's number, "KILL" disposes of it. Refused in the editors' test modes.
//
// CvtCHR(mode, text) works on the Windows-1251 byte view of a text: mode "2" or "A" reads the
// characters as Windows-1251 bytes and decodes them as UTF-8; any other mode encodes the text as
// UTF-8 and reads the bytes as Windows-1251 characters. The result is also left in BS_2.
#pragma once

#include <string>
#include <string_view>

namespace reports {

std::string AnyCLS(std::string_view name, std::string_view op, std::string_view arg);
std::string CvtCHR(std::string_view mode, std::string_view text);

} // namespace reports
