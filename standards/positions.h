// The staff positions (DS1): the dictionary "BRVRACH" of the positions in their hand-made order with
// a deletion mark, which the staff schedule also picks a position from, and the position form
// "UPDS1".
#pragma once

namespace lib {
struct DictionaryDescription;
}

namespace standards {

const lib::DictionaryDescription& positions(); // DS1: "BRVRACH", "UPDS1"
void registerPositions();

} // namespace standards
