// Data handles: the short names by which formulas and job lines name their data (a table by label,
// prefix or number, the memory tables, the temporary strings and totals, the group B_, SQL and
// Excel handles), and field access through them.
#pragma once

#include <string>
#include <string_view>

namespace rt {
class Record;
class BoundRecord;
} // namespace rt

namespace reports {

class FieldGroup;
struct FormulaState;

// Kinds of handles, as VID1 gives them.
namespace HandleVid {
constexpr long Table = 1, Memory = 2, Group = 3, Sql = 4, Excel = 5;
}

// What the last resolution found: a table's record, or a group of the formula state. Kept per
// thread; the thread's CurrentTable (data layer) describes the same handle.
struct ResolvedHandle {
    std::string label;
    std::string prefix;
    long kind = 0;
    rt::Record* record = nullptr; // a table
    FieldGroup* group = nullptr;  // any other handle with a record
    bool hasQueue = false;
};
const ResolvedHandle& currentHandle();

// A field (or a whole record) that a name denotes, readable and writable.
struct FieldTarget {
    enum class Kind { None, TableField, TableRecord, GroupField, Variable };
    Kind kind = Kind::None;
    rt::Record* record = nullptr;
    FieldGroup* group = nullptr;
    int field = -1;
    std::string name; // Variable: the name bound in the scope

    explicit operator bool() const { return kind != Kind::None; }
    std::string get() const;
    // The value as get() gives it: a text field's where it stands, any other put into scratch.
    std::string_view view(std::string& scratch) const;
    bool set(std::string_view text) const;
    // The text set() assigns as it is given, to be written in place; null for a target that
    // converts or cuts what it is given, or keeps it elsewhere.
    std::string* textInPlace() const;
    // The words of SetVal and FieVal: "CLEAR", "MIN#", "MAX#" or a value.
    void apply(std::string_view word, std::size_t compared) const;
};

// The per-thread registry of every handle and its fields (for the XML transport).
struct RegisteredHandle {
    ResolvedHandle handle;
    int tableNumber = 0; // a table's number in its directory (negative: the library's)
    int uses = 0;        // opens counted by HandleOpen
};
struct RegisteredField {
    std::string LABEL1;
    std::string NAM1; // the field's name as declared, prefix included
    int TYP1 = 0;     // 1 for a BLOB field
    FieldTarget ANY1;
    std::string STYP1; // the field's type; "GROUP" for a table's whole record
};

// The record of the queue a library window lends as "Q_" (its fields read and write the loan's
// buffer); nullptr while none is lent.
FieldGroup* lentQueueGroup();

std::string HandleKind(std::string_view name);
std::string ResolveHandle(std::string_view kind, std::string_view name);
// The 1-based position of a field in the current handle's record, 0 when none.
int FieldIndex(std::string_view field);
// "1" when name denotes a field (or a table's whole record), '' otherwise.
std::string FieldRef(std::string_view name);
// The field that FieldRef resolves; empty when none.
FieldTarget fieldRefTarget(std::string_view name);
// A target for an assignment: FieldRef's, else a variable or field bound in the current scope.
FieldTarget assignmentTarget(std::string_view name);

// "INIT" builds the registry when it is empty and returns the number of handles ('' when it was
// built already); "KILL" frees it; '' otherwise.
std::string HandleRegistry(std::string_view op);
// Frees the registry of a thread's formula state, as "KILL" does for the current thread's.
void freeRegistry(FormulaState& state);
// The registered field of that name (NAM1, any case); nullptr when none. Its index is made at the
// first look-up and freed with the registry, so every look-up after the first is one hash.
const RegisteredField* registeredField(FormulaState& state, std::string_view name);
// A registered handle by label: "HAND" gives the label; for a table "1" opens it on its first use
// and any other op closes it with its last; '' when there is no such handle.
std::string HandleOpen(std::string_view name, std::string_view op);
// The value of a registered field; '' with the runtime's error in ERR when there is none.
std::string HandleFieldValue(std::string_view name);

} // namespace reports
