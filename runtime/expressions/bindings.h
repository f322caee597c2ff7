// The names an expression can use: procedures, variables, the fields of groups and records, bound
// into a binding scope that its owner (a program thread) keeps, plus the scope's error state.
//
// A program thread owns one Bindings and installs it as current while it runs
// (setCurrentBindings); code that evaluates formulas uses currentBindings(). Names are compared
// without regard to letter case (Latin and Cyrillic).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rt {

struct Value;

// A record buffer or a group whose fields expressions read and write: the data layer's record
// buffers, the job state, the memory tables' buffers. Fields are numbered from 0.
class BoundRecord {
public:
    virtual ~BoundRecord() = default;
    virtual int fieldCount() const = 0;
    // The name the field is bound under, with its prefix where it has one ("AA15:IDMT", "B_1").
    virtual std::string_view fieldLabel(int field) const = 0;
    // The field's current value: out.setText for texts, out.setInteger or out.setDecimal for
    // numbers and day numbers. `out` keeps its text capacity between calls.
    virtual void getField(int field, Value& out) const = 0;
    // Stores a text into the field (converted to the field's type, cut to its width); false when
    // the field cannot be written.
    virtual bool setField(int field, std::string_view text) = 0;
    // The whole record as one text (bound as PREFIX:RECORD): the texts of the fields in order.
    virtual void getRecord(std::string& out) const;
    // Where a text field is kept as getField gives it, when the field is one: a counter or a copy
    // reads it there instead of copying it out. nullptr for any other field.
    virtual const std::string* textField(int field) const
    {
        (void)field;
        return nullptr;
    }
};

// A bound procedure: parameters in formula order (params[0] is parameter 1), exactly as many as
// it was bound with; the result is a text.
using FormulaProcedure = std::function<std::string(std::span<const std::string> params)>;
constexpr int MaxProcedureParameters = 11;

// The runtime's error numbers an evaluation reports; their texts are the runtime's own
// (errorText of runtime/values/runtime_texts.h).
namespace ExprErr {
constexpr int None = 0;
constexpr int WrongParameterCount = 78; // a call with more arguments than the function takes
constexpr int BadExpression = 1010;     // syntax, overflow, division by zero, too long or too deep
constexpr int UnknownVariable = 1011;   // a name that is not bound
constexpr int UnknownFunction = 1012;   // a called name that is neither bound nor built in
} // namespace ExprErr

struct Binding {
    enum class Kind : std::uint8_t { Procedure, Text, Field, Record };
    Kind kind = Kind::Text;
    int level = 0;
    int parameters = 0;          // Procedure
    FormulaProcedure procedure;  // Procedure
    std::string* text = nullptr; // Text: a text variable of any length
    BoundRecord* record = nullptr;
    int field = 0;                           // Field
    const class SharedNames* from = nullptr; // the shared names it was bound from, if any
};

// Names that many scopes take in without binding them one by one: each is a field of a record, or
// the whole record (field -1), that a scope finds through the context it took the names in with,
// or a procedure, the same for every scope; a scope binds a name the first time it is looked up
// there. Built once before any scope takes it in, read-only afterwards (any OS thread may read it).
class SharedNames {
public:
    // The record a key stands for in the context given when the names were taken in.
    using RecordOf = BoundRecord& (*)(void* context, int key);
    struct Name {
        int key = 0;
        int field = -1;
        // A procedure's binding on level 0, handed as it is to every scope that takes the names in
        // on level 0; nullptr for a field or a record.
        std::shared_ptr<const Binding> procedure;
    };

    // recordOf may be nullptr for a set of procedures only.
    explicit SharedNames(RecordOf recordOf = nullptr) : recordOf_(recordOf) {}
    // As Bindings::bindField, bindRecord and bindProcedure name them; invalid names and parameter
    // counts are left out and a later name replaces an earlier one.
    void addField(std::string_view name, int key, int field);
    void addRecord(std::string_view prefix, int key);
    void addProcedure(std::string_view name, int parameters, FormulaProcedure procedure);

    const Name* find(std::string_view upperName) const;
    BoundRecord& recordOf(void* context, int key) const { return recordOf_(context, key); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Name, Hash, std::equal_to<>> names_;
    RecordOf recordOf_;
};

class Bindings {
public:
    Bindings();
    ~Bindings();
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;

    // Each returns false (and binds nothing) for a name that is not a valid name or a parameter
    // count outside 0..MaxProcedureParameters. Binding a name that is bound already replaces the
    // earlier binding; at a deeper binding level the earlier one comes back when the level closes.
    bool bindProcedure(std::string_view name, int parameters, FormulaProcedure procedure);
    bool bindVariable(std::string_view name, std::string& text);
    bool bindField(std::string_view name, BoundRecord& record, int field);
    // Every field of a group under its own label; the number of fields bound.
    int bindFields(BoundRecord& group);
    // Every field of a record under its label, and the whole record under PREFIX:RECORD.
    int bindRecord(BoundRecord& record, std::string_view prefix);
    // Drops every binding that refers to the record, on every level (before it is destroyed).
    void unbindRecord(const BoundRecord& record);
    // The same for several records at once, in one pass over the names (a thread's end takes out
    // every table it bound).
    void unbindRecords(std::span<const BoundRecord* const> records);

    // Takes shared names in on the current level as if each were bound now: they replace the names
    // bound so far and give way to those bound afterwards. A name is bound for real, to the record
    // the context finds, the first time it is looked up. Taking the same names in again rebinds
    // those bound since.
    void share(const SharedNames& names, void* context);
    // Drops the shared names and every binding made from them (before the context goes away).
    void unshare(const SharedNames& names);
    // The same, only when the names were taken in with this context (another context may have
    // taken its place since).
    void unshare(const SharedNames& names, const void* context);

    // Binding levels: what is bound after openLevel is dropped by the matching closeLevel.
    // Level 0 is the bottom and cannot be closed (closeLevel then returns false).
    int openLevel();
    bool closeLevel();
    int level() const { return level_; }

    bool isBound(std::string_view name) const;
    // Writes a text into a bound variable or field; false when the name is not one.
    bool assign(std::string_view name, std::string_view text);
    // Calls the procedure bound under the name (any case) with the parameters given, those left out
    // empty and those beyond its count dropped; '' when the name is bound to no procedure.
    std::string call(std::string_view name, std::vector<std::string> params) const;

    // The error state of the last evaluation on this scope.
    int errorCode() const { return errorCode_; }
    const std::string& errorText() const { return errorText_; }
    // What the error is about: the name, or the position (counted in characters from 1) and what
    // was found there. Not part of the runtime's message; for editors and tests.
    const std::string& errorDetail() const { return errorDetail_; }
    void setError(int code, std::string_view detail = {});
    void clearError();

    // For the evaluator: the binding of an upper-cased name, and a number that changes whenever
    // any binding of any scope changes (cached name resolutions are checked against it).
    // A binding stays alive while an evaluation that resolved it runs, even when it is replaced.
    std::shared_ptr<const Binding> find(std::string_view upperName) const;
    std::uint64_t generation() const { return generation_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    bool add(std::string_view name, Binding binding);
    struct Shared {
        const SharedNames* names;
        void* context;
        int level;
    };
    std::shared_ptr<const Binding> bindShared(std::string_view upperName) const;

    std::vector<Shared> shared_;

    // Mutable: a shared name is bound here when it is first looked up.
    mutable std::unordered_map<std::string, std::vector<std::shared_ptr<const Binding>>, Hash,
                               std::equal_to<>>
        names_;
    mutable std::vector<std::vector<std::string>> boundAtLevel_; // names bound on each open level
    int level_ = 0;
    std::uint64_t generation_;
    int errorCode_ = 0;
    std::string errorText_;
    std::string errorDetail_;
};

// The bindings of the running program thread: the installed scope, or this OS thread's own
// default scope when none is installed.
Bindings& currentBindings();
// Installs a scope as current (nullptr: back to the OS thread's default). Outside program
// threads only: on a program thread the provider's scope is the current one.
void setCurrentBindings(Bindings* bindings);

// Where the running program thread keeps its own scope. The program runtime installs a provider
// that answers the running program thread's scope, or nullptr outside every program thread; all
// program threads share one OS thread, so a scope installed with setCurrentBindings would leak from
// one program thread to the next.
using BindingsProvider = Bindings* (*)();
void setBindingsProvider(BindingsProvider provider);

// Installs a scope for the lifetime of the guard and restores the previous one.
class CurrentBindingsScope {
public:
    explicit CurrentBindingsScope(Bindings& bindings);
    ~CurrentBindingsScope();
    CurrentBindingsScope(const CurrentBindingsScope&) = delete;
    CurrentBindingsScope& operator=(const CurrentBindingsScope&) = delete;

private:
    Bindings* previous_;
};

// A name as bindings store it: upper-cased (Latin and Cyrillic).
std::string normalName(std::string_view name);
// Whether the text is a name of the language: a letter (Latin or Cyrillic) or "_", then letters,
// digits, "_" and ":" (a ":" between two name characters).
bool validName(std::string_view name);

} // namespace rt
