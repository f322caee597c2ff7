/*
 * Adapts a table's record buffer to the evaluator's BoundRecord interface, so that formulas read
 * and write the buffer itself by field position. The free functions make such adapters and pass
 * them to the running thread's current binding scope, or take them out of it. The adapter holds
 * only a reference, so the record has to outlive it.
 */
#include "data/directory/record_binding.h"

#include "runtime/data/record_buffer.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

#include <vector>

namespace data {

class RecordBinding final : public rt::BoundRecord {
public:
    explicit RecordBinding(rt::Record& record) : record_(record) {}

    int fieldCount() const override { return record_.fieldCount(); }

    std::string_view fieldLabel(int field) const override
    {
        return record_.description().fields[std::size_t(field)].label;
    }

    void getField(int field, rt::Value& out) const override
    {
        // Read through the record's reading side: a formula reading a field writes nothing.
        const rt::Record& r = record_;
        // The evaluator gets text, a decimal or an integer: a Real goes through Decimal, and types
        // not named here are read from the integer slot.
        switch (r.type(field)) {
        case rt::FieldType::String:
        case rt::FieldType::CString:
            out.setText(r.slot(field).s);
            break;
        case rt::FieldType::Decimal:
            out.setDecimal(r.slot(field).d);
            break;
        case rt::FieldType::Real:
            out.setDecimal(rt::Decimal::fromDouble(r.slot(field).r));
            break;
        default:
            out.setInteger(r.slot(field).i);
            break;
        }
    }

    const std::string* textField(int field) const override
    {
        const rt::Record& r = record_;
        const rt::FieldType type = r.type(field);
        // Points into the buffer without copying, so the text seen through it changes with the
        // field; null tells the caller that the field is not text.
        return type == rt::FieldType::String || type == rt::FieldType::CString ? &r.slot(field).s : nullptr;
    }

    bool setField(int field, std::string_view text) override
    {
        // The field's type is not looked at here: the text goes to the record as it is, and the
        // answer is true for every field.
        record_.setText(field, text);
        return true;
    }

    const rt::Record& record() const { return record_; }

private:
    rt::Record& record_;
};

void RecordBindingDeleter::operator()(RecordBinding* binding) const
{
    // Deleted here because the header only declares RecordBinding, and deleting needs the complete
    // type.
    delete binding;
}

RecordBindingPtr makeRecordBinding(rt::Record& record)
{
    return RecordBindingPtr(new RecordBinding(record));
}

rt::BoundRecord& boundRecord(RecordBinding& binding)
{
    return binding;
}

const rt::Record* boundBuffer(const rt::BoundRecord& bound)
{
    // The cast gives null for any other kind of BoundRecord, which is how the caller tells them
    // apart.
    const auto* binding = dynamic_cast<const RecordBinding*>(&bound);
    return binding ? &binding->record() : nullptr;
}

const void* currentBindingScope()
{
    return &rt::currentBindings();
}

void bindRecordFields(RecordBinding& binding, std::string_view prefix)
{
    rt::currentBindings().bindRecord(binding, prefix);
}

void unbindRecordFields(const RecordBinding& binding)
{
    rt::currentBindings().unbindRecord(binding);
}

void unbindRecordFields(std::span<const RecordBindingPtr> bindings)
{
    std::vector<const rt::BoundRecord*> records;
    for (const RecordBindingPtr& b : bindings)
        if (b)
            records.push_back(b.get());
    // With no binding left after the empty places, the scope is not touched.
    if (!records.empty())
        rt::currentBindings().unbindRecords(records);
}

void unshareRecordFields(const rt::SharedNames& names)
{
    rt::currentBindings().unshare(names);
}

} // namespace data
