// The colours the dictionaries' lists use, as Windows colour numbers.
#pragma once

namespace dict::colour {

inline constexpr int Red = 255;            // names of records marked deleted
inline constexpr int Black = 0;            // text of rows that may not be chosen
inline constexpr int Grey = 12632256;      // background of rows that may not be chosen
inline constexpr int LightGrey = 13882323; // the same in the hospital types

} // namespace dict::colour
