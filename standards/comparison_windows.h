// The hospital's window "Стандарты оснащения ЛПУ" (TRLPUSTD), whose device list counts devices of
// other kinds towards a requirement, and the region's window "Стандарты оснащения РЕГИОНА"
// (TRREGSTD), which only shows.
#pragma once

namespace standards {

void TRLPUSTD();
void TRREGSTD();
void registerComparisonWindows();

} // namespace standards
