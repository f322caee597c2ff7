// Record lookups without a job line: GetVNT scans any data source of the thread (a table, a library
// table, a memory table, a group) through the library's data cursor with a filter, an order,
// per-record expression lists and a stop condition, and copies the accepted records into a memory
// table, joins them into one text, only evaluates over them ("CALC"), or finds the first one
// ("LOOK", "GET"). GetREC and LookVNT are its find-one forms, which take part in the job state's
// lookup flag TST.
//
// The job state's COUNT and ABSPOS count the records accepted and read while a scan runs, and are
// given back afterwards: a GetVNT may run inside the expressions of another.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// source "name[,mode[,sql]]"; fields: the source fields to take (blank: all); filter and order of
// the cursor; target: a memory table to copy into, or a separator list for the text result;
// perRecord: an expression list for every accepted record; perRead: one for every record read;
// skipIf: a record for which it is false is skipped; stopIf: the scan ends at the first record for
// which it is true. In the editors' test modes that forbid kind 2 the guard's message, reading
// nothing.
std::string GetVNT(std::string_view source, std::string_view fields, std::string_view filter,
                   std::string_view order, std::string_view target, std::string_view perRecord,
                   std::string_view perRead, std::string_view skipIf, std::string_view stopIf);

// The first record of source ("name[,sql]") that passes the filter, in order, left in the source's
// record buffer (the buffer cleared when there is none). "1" while the job state's TST is not 0,
// '' otherwise; a record not found sets TST to 0.
std::string GetREC(std::string_view source, std::string_view filter, std::string_view order);
std::string LookVNT(std::string_view source, std::string_view filter, std::string_view order);

// The memory table (0 _MEMORY_, 1 _MEM1_, 2 _MEM2_) a data handle names, -1 for any other handle.
int memoryTableNamed(std::string_view handle);

} // namespace reports
