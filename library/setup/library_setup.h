// Program start of the library: joins the runtime, the table layer and the library's checked
// operations before the first program thread starts. The program and the tests that run whole
// procedures call it once; later calls do nothing.
#pragma once

namespace lib {

void installLibrary();

} // namespace lib
