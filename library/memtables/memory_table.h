// The memory tables: lists of rows each program thread keeps in memory (_MEMORY_, _MEM1_ and
// _MEM2_), filled and read like tables by jobs and formulas. A row has 30 texts of any length and
// 10 signed 32-bit integers. Rows keep the order they were added in unless an operation sorts them
// or inserts by an order list; a search by an order list relies on the list being kept in that
// order (binary search), as inserting by the same order list keeps it.
//
// A row added to a table is kept packed (its texts and integers in one allocation of their own
// size, under a hundred bytes for a few short texts, where the 30 texts of a MemoryRow take a kilobyte before
// any of them holds anything); it becomes a MemoryRow of its own, kept at one address from then on, when it
// is first reached through row(). Readers that only look at a row or copy it out (copyRow, text, integer),
// and sums into its integers, leave it packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lib {

struct MemoryRow {
    std::string text[30];
    std::int32_t integer[10] = {};
    void clear() { *this = MemoryRow{}; }
};

// One name of an order list: a field 0..29 (the texts) or 30..39 (the integers).
struct MemoryOrderTerm {
    int field = 0;
    bool descending = false;
};
using MemoryOrder = std::vector<MemoryOrderTerm>;

inline constexpr int MemoryOrderError = 75; // a name that is no field of the table
inline constexpr std::size_t MaxMemoryOrderNames = 16;

// An order list: field names with the table's prefix ("M_3", "M_I1"), separated by commas or
// blanks, each after an optional "+" (ascending) or "-" (descending); letter case does not count.
// Names past the 16th are not taken. Empty when a name is no field (error 75 in *error).
MemoryOrder parseMemoryOrder(std::string_view list, std::string_view prefix, int* error);

// <0, 0, >0 as a comes before, with or after b in the order (texts in the system's collation).
int compareRows(const MemoryRow& a, const MemoryRow& b, const MemoryOrder& order);

class MemoryTable {
public:
    MemoryTable() = default;
    MemoryTable(const MemoryTable&) = delete;
    MemoryTable& operator=(const MemoryTable&) = delete;
    // The rows move with their table; the table moved from is left empty.
    MemoryTable(MemoryTable&& other) noexcept;
    MemoryTable& operator=(MemoryTable&& other) noexcept;
    ~MemoryTable() { clear(); }

    std::size_t size() const { return rows_.size(); }
    // The row at index, from now on at one address while it stays in the table.
    const MemoryRow& row(std::size_t index) const { return rows_[index].full(); }
    MemoryRow& row(std::size_t index) { return rows_[index].full(); }
    // The row at index copied into out (whose texts keep their storage), the row left as it is.
    void copyRow(std::size_t index, MemoryRow& out) const;
    std::string_view text(std::size_t index, int field) const;
    std::int32_t integer(std::size_t index, int field) const;

    void append(const MemoryRow& row);
    // At index (0-based); past the end appends.
    void insertAt(std::size_t index, const MemoryRow& row);
    // After the rows that come before or with it in the order.
    std::size_t insertInOrder(const MemoryRow& row, const MemoryOrder& order);
    void erase(std::size_t index);
    void clear();
    // Stable: rows equal in the order keep their places.
    void sort(const MemoryOrder& order);
    // The first row equal to key in the order's fields.
    std::optional<std::size_t> find(const MemoryRow& key, const MemoryOrder& order) const;
    // Adds the fields of values (0..29 texts, summed as numbers, 30..39 integers) into the row equal
    // to values in the key, which then moves to its place in the key; without such a row, values
    // is inserted in the key's order when addMissing is set. The row's index, or nullopt.
    std::optional<std::size_t> sum(const MemoryRow& values, const MemoryOrder& key,
                                   const std::vector<int>& fields, bool addMissing);
    // Moves the row at index to its place in the order (after the rows equal to it); its new index.
    std::size_t moveToOrder(std::size_t index, const MemoryOrder& order);

    std::size_t current = 0; // the row read or written last (0-based)

    // One row of the list: packed (its integers and texts in one allocation, the texts after the
    // last that holds something left out), or a MemoryRow of its own once reached through row(). An entry is
    // a bare handle that the table frees: moving rows within the list copies handles alone, and
    // the rows stay put.
    class Entry {
    public:
        static Entry packed(const MemoryRow& row);
        void release();
        MemoryRow& full() const;
        std::string_view text(int field) const;
        std::int32_t integer(int field) const;
        void setInteger(int field, std::int32_t value);
        void copyInto(MemoryRow& out) const;

    private:
        // A MemoryRow* with the lowest bit set, or the packed bytes (allocations are aligned, so
        // that bit is free).
        mutable std::uintptr_t bits_ = 0;
    };

private:
    // Inserts a packed copy of row before at; the copy is freed if the list cannot grow.
    void insertEntry(std::vector<Entry>::iterator at, const MemoryRow& row);

    std::vector<Entry> rows_;
};

// The calling program thread's memory tables: 0 _MEMORY_, 1 _MEM1_, 2 _MEM2_.
MemoryTable& memoryTable(int number);

} // namespace lib
