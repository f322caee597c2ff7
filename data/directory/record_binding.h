// A table's record buffer as the expression evaluator sees it: every field under its label
// ("AA15:IDMT"), readable and writable from formulas. The evaluator's headers stay inside
// record_binding.cpp, so that this header is light.
#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace rt {
class Record;
class BoundRecord;
class SharedNames;
} // namespace rt

namespace data {

class RecordBinding;
struct RecordBindingDeleter {
    void operator()(RecordBinding* binding) const;
};
using RecordBindingPtr = std::unique_ptr<RecordBinding, RecordBindingDeleter>;

RecordBindingPtr makeRecordBinding(rt::Record& record);
// The binding as the evaluator's record, for code that reads or writes its fields by position.
rt::BoundRecord& boundRecord(RecordBinding& binding);

// The record buffer a record the evaluator reads binds; null when it is no such binding.
const rt::Record* boundBuffer(const rt::BoundRecord& bound);

// The binding scope of the running program thread, as an identity only.
const void* currentBindingScope();

// Binds every field of the record under its label and the record under PREFIX:RECORD in the
// current binding scope.
void bindRecordFields(RecordBinding& binding, std::string_view prefix);

// Takes the record's names out of the current binding scope.
void unbindRecordFields(const RecordBinding& binding);
// The same for every binding of a set (empty places skipped), in one pass over the scope.
void unbindRecordFields(std::span<const RecordBindingPtr> bindings);
// Drops shared names from the current binding scope, with every binding made from them.
void unshareRecordFields(const rt::SharedNames& names);

} // namespace data
