// The answer of a read that can fail: its value, or the error that kept it from being read. A
// failed count is not "0 records": the caller has to look at which one it got before using it.
// Shaped like std::expected (which the C++ standard we build with does not have yet).
//
//   const rt::DataResult<std::int64_t> n = table.count();
//   if (!n)
//       return n.error().code;
//   if (*n == 0) ...
#pragma once

#include <cassert>
#include <utility>

#include "runtime/data/data_errors.h"

namespace rt {

template <class T> class DataResult {
public:
    DataResult(T value) : value_(std::move(value)) {}
    // A failure: error.code is not 0.
    DataResult(DataError error) : error_(std::move(error)) { assert(error_.code != 0); }

    bool has_value() const { return error_.code == 0; }
    explicit operator bool() const { return has_value(); }
    // The value; only when there is one.
    const T& value() const
    {
        assert(has_value());
        return value_;
    }
    const T& operator*() const { return value(); }
    // Why there is no value; code 0 when there is one.
    const DataError& error() const { return error_; }

private:
    T value_{};
    DataError error_;
};

} // namespace rt
