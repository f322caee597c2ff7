// The record buffers the operations windows share: a table's thread copy by its label, a field's
// text, a read by key that clears the buffer when the record is missing, and a call of a picker.
#pragma once

#include "library/recordops/record_access.h"

#include <string>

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

} // namespace operations
