// The answer of a read that can fail: its value, or the error that kept it from being read. A
// failed count is not "0 records": the caller has to look at which one it got before using it.
// Shaped like std::expected (which the C++ standard we build with does not have yet): value() of a
// failure throws, in every build, so that a failed read can never pass for a value.
//
//   const rt::DataResult<std::int64_t> n = table.count();
//   if (!n)
//       return n.error().code;
//   if (*n == 0) ...
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "runtime/data/data_errors.h"
#include "runtime/values/number_text.h"

namespace rt {

// Thrown by value() of a failed result: a broken invariant of the caller, which did not look.
class BadDataResultAccess : public std::exception {
public:
    explicit BadDataResultAccess(DataError error)
        : error_(std::move(error)), what_("value of a failed data read (error " +
                                          numberText(std::int64_t(error_.code)) + " " + error_.fileError + ")")
    {
    }
    const DataError& error() const { return error_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    DataError error_;
    std::string what_;
};

template <class T> class [[nodiscard]] DataResult {
public:
    DataResult(T value) : value_(std::move(value)) {}
    // A failure: error.code is not 0 (a code of 0 given here still counts as a failure).
    DataResult(DataError error) : error_(std::move(error))
    {
        if (error_.code == 0)
            error_.code = DataErr::DriverError;
    }

    bool has_value() const { return error_.code == 0; }
    explicit operator bool() const { return has_value(); }
    // The value; a failure throws BadDataResultAccess.
    const T& value() const
    {
        if (!has_value())
            throw BadDataResultAccess(error_);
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
