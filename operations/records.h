// The record buffers the operations windows share: a table's thread copy by its label, a field's
// text, a read by key that clears the buffer when the record is missing, a call of a picker, and the
// levels of hospitals, subordinate hospitals and departments that the windows' trees begin with.
#pragma once

#include "library/recordops/record_access.h"

#include <string>

namespace lib {
class TreeBrowse;
}

namespace operations {

// The buffer helpers of the library, under this folder's names.
using lib::bufferText;
using lib::handleOf;
using lib::readByKey;
using lib::setBuffer;
using lib::tableOf;
using lib::textOf;

// Calls a registered procedure with GLO:REQUEST set; its response.
long callWith(const char* procedure, int request);

// The tree's first three levels: hospitals by name (AA1), their subordinate hospitals (AA10) and their
// departments by number (AA11); update as AddLevel takes it.
void addPlaceLevels(lib::TreeBrowse& tree, bool update);

} // namespace operations
