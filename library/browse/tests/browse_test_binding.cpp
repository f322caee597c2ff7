/*
 * Makes a record's fields available to expressions in the tests: an adapter is registered with the
 * current bindings under a prefix, and the returned handle controls how long it stays there.
 */
#include "library/browse/tests/browse_test_support.h"

#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

namespace browsetest {

namespace {

class RecordBinding final : public rt::BoundRecord {
public:
    explicit RecordBinding(rt::Record& r) : r_(r) {}
    int fieldCount() const override { return r_.fieldCount(); }
    std::string_view fieldLabel(int f) const override
    {
        return r_.description().fields[std::size_t(f)].label;
    }
    void getField(int f, rt::Value& out) const override
    {
        // Text types go out as text, all others as integers.
        if (rt::isText(r_.type(f)))
            out.setText(r_.slot(f).s);
        else
            out.setInteger(r_.slot(f).i);
    }
    bool setField(int f, std::string_view text) override
    {
        r_.setText(f, text);
        return true;
    }

private:
    // Held by reference, so the record must outlive the handle.
    rt::Record& r_;
};

} // namespace

std::shared_ptr<void> bindRecord(rt::Record& record, const std::string& prefix)
{
    auto* b = new RecordBinding(record);
    rt::currentBindings().bindRecord(*b, prefix);
    // Unbinds before deleting, so the bindings are not left with a freed adapter.
    return std::shared_ptr<void>(b, [](void* p) {
        auto* b = static_cast<RecordBinding*>(p);
        rt::currentBindings().unbindRecord(*b);
        delete b;
    });
}

} // namespace browsetest
