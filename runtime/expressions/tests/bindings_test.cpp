// Binding scopes: procedures, variables, groups and records, binding levels, the current scope,
// and compiled expressions that follow changes of values and bindings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/expressions/expression.h"

namespace {

// A record buffer as the data layer would offer it: texts and whole numbers under labels.
class TestRecord : public rt::BoundRecord {
public:
    // `number` picks which of `text` and `value` counts: reads and writes use that one and leave
    // the other as it was.
    struct Field {
        std::string label;
        bool number = false;
        std::string text;
        std::int64_t value = 0;
    };
    explicit TestRecord(std::vector<Field> fields) : fields_(std::move(fields)) {}

    int fieldCount() const override { return int(fields_.size()); }
    // The view points into the record's own string, so it holds only while the record lives.
    std::string_view fieldLabel(int f) const override { return fields_[std::size_t(f)].label; }
    void getField(int f, rt::Value& out) const override
    {
        const Field& x = fields_[std::size_t(f)];
        if (x.number)
            out.setInteger(x.value);
        else
            out.setText(x.text);
    }
    // std::stoll throws on a text that does not begin with a number or does not fit 64 bits, so a
    // test assigning to a number field must pass digits.
    bool setField(int f, std::string_view text) override
    {
        Field& x = fields_[std::size_t(f)];
        if (x.number)
            x.value = std::stoll(std::string(text));
        else
            x.text = std::string(text);
        return true;
    }
    // Lets a test change a value in the buffer without going through the scope, so that no binding
    // changes while the data does.
    Field& operator[](std::size_t i) { return fields_[i]; }

private:
    std::vector<Field> fields_;
};

// The texts carry trailing spaces on purpose: clip and the whole-record text give different
// results with them. Tests reach fields by position, [1] being the model and [2] the price, so the
// order must stay.
TestRecord deviceRecord()
{
    return TestRecord({{"AA15:NAMEMT", false, "Аппарат   ", 0},
                       {"AA15:MODEL", false, "X-1  ", 0},
                       {"AA15:PRICE", true, "", 150},
                       {"AA15:YEAR", true, "", 2010}});
}

TEST(Records, EveryFieldUnderItsLabelAndTheWholeRecord)
{
    rt::Bindings scope;
    TestRecord aa15 = deviceRecord();
    // The count is of fields only; the AA15:RECORD name bound along with them is not in the 4.
    EXPECT_EQ(scope.bindRecord(aa15, "AA15"), 4);
    EXPECT_EQ(rt::evaluateText("clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL)", scope), "Аппарат X-1");
    EXPECT_EQ(rt::evaluateText("aa15:price * 2", scope), "300");
    // The whole record is its fields in order, spaces kept and numbers written as digits: "Аппарат
    // ", "X-1  ", "150", "2010".
    EXPECT_EQ(rt::evaluateText("AA15:RECORD", scope), "Аппарат   X-1  1502010");
    EXPECT_EQ(rt::evaluateText("aa15:record = AA15:Record", scope), "1");
    EXPECT_TRUE(scope.isBound("AA15:record"));
}

TEST(Records, ACompiledExpressionReadsTheCurrentValues)
{
    rt::Bindings scope;
    TestRecord aa15 = deviceRecord();
    scope.bindRecord(aa15, "AA15");
    // & binds tighter than the comparisons and these tighter than `and`, so this is three
    // conditions: the joined name equals the text, the price is at least 100, the price is at most
    // 200.
    const rt::Expression filter =
        rt::Expression::compile("clip(AA15:NAMEMT) & ' ' & clip(AA15:MODEL) = 'Аппарат X-1' and AA15:PRICE "
                                ">= 100 and AA15:PRICE <= 200");
    EXPECT_TRUE(filter.test(scope));
    aa15[2].value = 250;
    EXPECT_FALSE(filter.test(scope));
    // 100 is the lower bound and still passes, so the false result below comes from the model
    // alone.
    aa15[2].value = 100;
    aa15[1].text = "X-2";
    EXPECT_FALSE(filter.test(scope));
    aa15[1].text = "X-1";
    EXPECT_TRUE(filter.test(scope));
    // Each evaluation clears the error first, so this speaks for the last one only.
    EXPECT_EQ(scope.errorCode(), 0);
}

TEST(Records, AssignWritesThroughTheRecord)
{
    rt::Bindings scope;
    TestRecord aa15 = deviceRecord();
    scope.bindRecord(aa15, "AA15");
    EXPECT_TRUE(scope.assign("aa15:price", "99"));
    EXPECT_EQ(aa15[2].value, 99);
    EXPECT_FALSE(scope.assign("AA15:NOSUCH", "1"));
    // The whole record can be read under its name but not assigned.
    EXPECT_FALSE(scope.assign("AA15:RECORD", "1"));
}

TEST(Records, UnbindingARecordDropsItsNames)
{
    rt::Bindings scope;
    // Held by pointer so that the record can be destroyed before the last evaluation. The scope
    // reads the record in place, so it must be unbound before the reset.
    auto aa15 = std::make_unique<TestRecord>(deviceRecord());
    scope.bindRecord(*aa15, "AA15");
    const rt::Expression e = rt::Expression::compile("AA15:YEAR");
    EXPECT_EQ(e.evaluate(scope), "2010");
    scope.unbindRecord(*aa15);
    aa15.reset();
    // The expression has already resolved this name once; unbinding has to make it resolve again,
    // or it would read the destroyed record. 1011 is the error for a name that is not bound.
    EXPECT_EQ(e.evaluate(scope), "");
    EXPECT_EQ(scope.errorCode(), 1011);
}

TEST(Records, UnbindingSeveralRecordsDropsTheirNamesAndNoOthers)
{
    rt::Bindings scope;
    const auto withYear = [](const char* label) { return TestRecord({{label, true, "", 2010}}); };
    TestRecord aa15 = withYear("AA15:YEAR"), aa16 = withYear("AA16:YEAR"), aa17 = withYear("AA17:YEAR");
    std::string b1 = "7";
    scope.bindRecord(aa15, "AA15");
    scope.bindRecord(aa16, "AA16");
    scope.bindRecord(aa17, "AA17");
    scope.bindVariable("B_1", b1);
    // Given in another order than they were bound, with AA16 between them left out, so neither
    // order nor adjacency may matter.
    const rt::BoundRecord* const gone[] = {&aa17, &aa15};
    scope.unbindRecords(gone);
    for (const char* name : {"AA15:YEAR", "AA15:RECORD", "AA17:YEAR", "AA17:RECORD"})
        EXPECT_FALSE(scope.isBound(name)) << name;
    EXPECT_EQ(rt::evaluateText("AA16:YEAR & ' ' & B_1", scope), "2010 7");
}

// Names shared by many scopes: each scope reads the record its own context finds, and only once a
// name is used.
rt::BoundRecord& recordOfContext(void* context, int key)
{
    // `context` must be the address of a std::vector<TestRecord>, since the cast is unchecked, and
    // `key` an index into it. The tests pass the same vector type to share() and use key 0.
    return (*static_cast<std::vector<TestRecord>*>(context))[std::size_t(key)];
}

// Procedures that sharedDeviceNames holds and that the one-by-one side binds with the table.
template <class Add> void addSharedProcedures(Add add)
{
    // p[0] exists even for a call without arguments, because missing parameters arrive as empty
    // texts.
    add("Twice", 1, [](std::span<const std::string> p) { return p[0] + p[0]; });
    add("Er_", 0, [](std::span<const std::string>) { return std::string("Er"); });
}

rt::SharedNames sharedDeviceNames()
{
    // `layout` serves for its labels only and ends with this function. A field is kept as record
    // key 0 and position f, and its value comes from whichever vector a scope gives as context.
    rt::SharedNames names(&recordOfContext);
    const TestRecord layout = deviceRecord();
    for (int f = 0; f < layout.fieldCount(); ++f)
        names.addField(layout.fieldLabel(f), 0, f);
    names.addRecord("AA15", 0);
    return names;
}

// A set of procedures only, taken in without a context.
const rt::SharedNames& sharedProcedures()
{
    // Built on first use and kept until the program ends, so it outlives every scope that takes it
    // in. It holds no fields, hence no record finder and a null context in share().
    static const rt::SharedNames names = [] {
        rt::SharedNames made;
        addSharedProcedures([&](const char* name, int parameters, rt::FormulaProcedure procedure) {
            made.addProcedure(name, parameters, std::move(procedure));
        });
        return made;
    }();
    return names;
}

TEST(Shared, AProcedureIsOneBindingForEveryScopeOnLevelZero)
{
    const rt::SharedNames& names = sharedProcedures();
    rt::Bindings a, b;
    a.share(names, nullptr);
    b.openLevel();
    b.share(names, nullptr);
    EXPECT_EQ(rt::evaluateText("Twice('ab') & Er_()", a), "ababEr");
    EXPECT_EQ(rt::evaluateText("Twice('ab') & Er_()", b), "ababEr");
    // On level 0 the scope hands out the table's own binding object, not a copy. A binding carries
    // its level, so on level 1 scope b needs a separate one.
    EXPECT_EQ(a.find("TWICE"), names.find("TWICE")->procedure);
    EXPECT_NE(b.find("TWICE"), names.find("TWICE")->procedure); // its own, on its level
    EXPECT_EQ(b.find("TWICE")->level, 1);
    // One argument too many gives an empty text and error 78.
    EXPECT_EQ(rt::evaluateText("Twice('a','b')", a), "");
    EXPECT_EQ(a.errorCode(), 78);
}

TEST(Shared, EachScopeReadsItsOwnContextsRecord)
{
    const rt::SharedNames names = sharedDeviceNames();
    std::vector<TestRecord> first{deviceRecord()}, second{deviceRecord()};
    second[0][2].value = 7;
    rt::Bindings a, b;
    a.share(names, &first);
    b.share(names, &second);
    // One compiled expression is evaluated against two scopes in turn. What it resolved for `a`
    // must not be reused for `b`, or the second result would be 150 instead of 7.
    const rt::Expression price = rt::Expression::compile("AA15:PRICE");
    EXPECT_EQ(price.evaluate(a), "150");
    EXPECT_EQ(price.evaluate(b), "7");
    EXPECT_TRUE(b.assign("aa15:price", "8"));
    EXPECT_EQ(second[0][2].value, 8);
    EXPECT_EQ(first[0][2].value, 150);
    EXPECT_EQ(rt::evaluateText("AA15:RECORD", a), "Аппарат   X-1  1502010");
    EXPECT_FALSE(a.isBound("AA15:NOSUCH"));
}

TEST(Shared, AsIfBoundWhenTakenIn)
{
    const rt::SharedNames names = sharedDeviceNames();
    std::vector<TestRecord> records{deviceRecord()};
    std::string before = "before", after = "after", inner = "inner";
    rt::Bindings scope;
    scope.bindVariable("AA15:MODEL", before);
    scope.share(names, &records);
    const rt::Expression model = rt::Expression::compile("clip(AA15:MODEL)");
    EXPECT_EQ(model.evaluate(scope), "X-1"); // what was bound before gives way
    scope.bindVariable("AA15:YEAR", after);
    EXPECT_EQ(rt::evaluateText("AA15:YEAR", scope), "after"); // what is bound after stays

    scope.openLevel();
    scope.bindVariable("AA15:MODEL", inner);
    EXPECT_EQ(model.evaluate(scope), "inner");
    scope.closeLevel();
    EXPECT_EQ(model.evaluate(scope), "X-1");

    // A second vector with another price shows which context answers: 5 can only come from
    // `other`.
    std::vector<TestRecord> other{deviceRecord()};
    other[0][2].value = 5;
    rt::Bindings deeper;
    deeper.openLevel();
    deeper.share(names, &other);
    EXPECT_EQ(rt::evaluateText("AA15:PRICE", deeper), "5");
    deeper.closeLevel(); // the names go with the level they were taken in on
    EXPECT_FALSE(deeper.isBound("AA15:PRICE"));

    // AA15:MODEL does not fall back to the `before` variable: taking the table in on the same
    // level replaced it for good. AA15:YEAR stays, since `after` replaced the table's name.
    scope.unshare(names);
    for (const char* name : {"AA15:MODEL", "AA15:PRICE", "AA15:RECORD"})
        EXPECT_FALSE(scope.isBound(name)) << name;
    EXPECT_EQ(rt::evaluateText("AA15:YEAR", scope), "after");
}

// The same steps on a scope that binds the table's record one by one and on one that takes the
// shared names in: afterwards every name means the same in both, or is unbound in both.
struct Side {
    rt::Bindings scope;
    // Set by the test for each side, so that one list of steps runs unchanged on both ways of
    // binding.
    std::function<void()> bindTable, unbindTable;
    std::string before = "before", after = "after";
    // Another record with names of the table and of a procedure (bound over them, unbound on its
    // own).
    TestRecord other{
        {{"AA15:MODEL", false, "другая", 0}, {"AA15:YEAR", true, "", 1999}, {"TWICE", false, "поле", 0}}};
    // The answer is captured by value because the procedure outlives this call. It takes one
    // parameter even as ER_, where the table's has none, so Er_(1) succeeds once this one is bound
    // over it.
    void bindProcedure(const char* name, std::string answer)
    {
        scope.bindProcedure(name, 1, [answer](std::span<const std::string>) { return answer; });
    }
};

struct SharingCase {
    const char* name;
    // Runs once for each side, so it may touch nothing but the Side it is given.
    std::function<void(Side&)> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SharingCase; a failing case is then printed by its name.
void PrintTo(const SharingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharedAsOneByOne : public testing::TestWithParam<SharingCase> {};

TEST_P(SharedAsOneByOne, EveryNameMeansTheSame)
{
    const rt::SharedNames names = sharedDeviceNames();
    std::vector<TestRecord> shared{deviceRecord()};
    // A separate record with the same values as shared[0]: equal answers are expected although the
    // two sides read different objects.
    TestRecord own = deviceRecord();
    Side one, many;
    one.bindTable = [&] {
        one.scope.bindRecord(own, "AA15");
        addSharedProcedures([&](const char* name, int parameters, rt::FormulaProcedure procedure) {
            one.scope.bindProcedure(name, parameters, std::move(procedure));
        });
    };
    one.unbindTable = [&] { one.scope.unbindRecord(own); };
    many.bindTable = [&] {
        many.scope.share(names, &shared);
        many.scope.share(sharedProcedures(), nullptr);
    };
    // The procedures stay bound on both sides: one side unbinds only its record, this one only the
    // record and the table of fields.
    many.unbindTable = [&] {
        many.scope.unbindRecord(shared[0]);
        many.scope.unshare(names);
    };
    for (Side* side : {&one, &many}) {
        // Bound before the steps on both sides, so the table always meets a name that is already
        // taken, on the same level or on one below.
        side->scope.bindVariable("AA15:PRICE", side->before);
        GetParam().steps(*side);
    }
    for (const char* name : {"AA15:NAMEMT", "AA15:MODEL", "AA15:PRICE", "AA15:YEAR", "AA15:RECORD"}) {
        EXPECT_EQ(one.scope.isBound(name), many.scope.isBound(name)) << name;
        // A name unbound in both gives an empty text in both, which is why isBound is compared as
        // well.
        EXPECT_EQ(rt::evaluateText(name, one.scope), rt::evaluateText(name, many.scope)) << name;
    }
    for (const char* name : {"TWICE", "ER_"})
        EXPECT_EQ(one.scope.isBound(name), many.scope.isBound(name)) << name;
    // A call with the right count, one without arguments, the name read without a call, which
    // matters when a variable or field has taken it, and a call with an argument too many for the
    // table's procedure.
    for (const char* text : {"Twice('ab')", "Er_()", "TWICE", "Er_(1)"}) {
        EXPECT_EQ(rt::evaluateText(text, one.scope), rt::evaluateText(text, many.scope)) << text;
        // Two empty texts can come from different failures, so the error numbers must agree too.
        EXPECT_EQ(one.scope.errorCode(), many.scope.errorCode()) << text;
    }
}

// The names become parts of the test names, so each must be unique and made of letters, digits or
// underscores.
const SharingCase sharingCases[] = {
    {"TableBound", [](Side& s) { s.bindTable(); }},
    {"TableBoundAndUnbound",
     [](Side& s) {
         s.bindTable();
         s.unbindTable();
     }},
    {"VariableBoundAfterOnTheSameLevel",
     [](Side& s) {
         s.bindTable();
         s.scope.bindVariable("AA15:YEAR", s.after);
     }},
    {"VariableBoundAfterThenTableUnbound",
     [](Side& s) {
         s.bindTable();
         s.scope.bindVariable("AA15:YEAR", s.after);
         // The variable no longer belongs to the table, so it must survive on both sides.
         s.unbindTable();
     }},
    {"RecordBoundOverThenUnbound",
     [](Side& s) {
         s.bindTable();
         s.scope.bindFields(s.other);
         // `other` has replaced MODEL, YEAR and TWICE on the same level. A table that is looked up
         // only on use could bring them back here, where one-by-one bindings would not.
         s.scope.unbindRecord(s.other);
     }},
    {"NameUsedThenRecordBoundOverThenUnbound",
     [](Side& s) {
         s.bindTable();
         (void)s.scope.isBound("AA15:MODEL");
         // As in the case before, but AA15:MODEL has already been looked up, so the scope may hold
         // a binding for it from the table.
         s.scope.bindFields(s.other);
         s.scope.unbindRecord(s.other);
     }},
    {"BoundOverOnALevelThenClosed",
     [](Side& s) {
         s.bindTable();
         s.scope.openLevel();
         s.scope.bindVariable("AA15:MODEL", s.after);
         s.scope.bindFields(s.other);
         // Drops both the variable and the record's names bound over it, and level 0 shows the
         // table again.
         s.scope.closeLevel();
     }},
    {"TableBoundOnALevelThenClosed",
     [](Side& s) {
         s.scope.bindVariable("AA15:MODEL", s.before);
         s.scope.openLevel();
         s.bindTable();
         (void)s.scope.isBound("AA15:YEAR");
         // MODEL and PRICE return to their "before" variables on level 0; the table's other names
         // and its procedures go.
         s.scope.closeLevel();
     }},
    {"TableBoundOnALevelOverAnotherRecord",
     [](Side& s) {
         s.scope.bindFields(s.other);
         s.scope.openLevel();
         s.bindTable();
         // The record is unbound while hidden beneath the table. The level stays open for the
         // comparison, so the table's names must still answer.
         s.scope.unbindRecord(s.other);
     }},
    {"TableBoundTwiceOnTwoLevelsThenTheUpperClosed",
     [](Side& s) {
         s.bindTable();
         s.scope.bindVariable("AA15:MODEL", s.after);
         s.scope.openLevel();
         s.bindTable();
         // Only the upper taking-in may go: MODEL reads "after" again, from level 0.
         s.scope.closeLevel();
     }},
    {"ProcedureBoundOverOnALevelThenClosed",
     [](Side& s) {
         s.bindTable();
         s.scope.openLevel();
         s.bindProcedure("Twice", "inner");
         s.scope.closeLevel();
     }},
    {"ProcedureUsedThenVariableBoundOver",
     [](Side& s) {
         s.bindTable();
         (void)rt::evaluateText("Twice('x')", s.scope);
         // The procedure has been called already, so its binding was found before the variable
         // takes the name.
         s.scope.bindVariable("TWICE", s.after);
     }},
    {"VariableBoundOverAProcedureThenTableUnbound",
     [](Side& s) {
         s.bindTable();
         s.scope.bindVariable("ER_", s.after);
         s.unbindTable();
     }},
    {"ProcedureBoundBeforeAndTableTakenInOnALevelThenClosed",
     [](Side& s) {
         s.bindProcedure("Twice", "outer");
         s.scope.openLevel();
         s.bindTable();
         (void)s.scope.isBound("TWICE");
         // Twice('ab') answers "outer" again, although the table's own Twice was looked up on the
         // closed level.
         s.scope.closeLevel();
     }},
    {"ProcedureBoundOverTheTableOnTheSameLevel",
     [](Side& s) {
         s.bindTable();
         s.bindProcedure("ER_", "after");
     }},
    {"FieldNamedLikeAProcedureBoundOnALevelBelow",
     [](Side& s) {
         s.scope.bindFields(s.other);
         s.scope.openLevel();
         s.bindTable();
         s.scope.openLevel();
         s.bindTable();
         s.scope.closeLevel();
         // Level 1 is still open and holds the table, so Twice('ab') gives "abab" although a field
         // of that name lay on level 0.
         s.scope.unbindRecord(s.other);
     }},
};

INSTANTIATE_TEST_SUITE_P(Shared, SharedAsOneByOne, testing::ValuesIn(sharingCases),
                         [](const testing::TestParamInfo<SharingCase>& info) { return info.param.name; });

TEST(Groups, EveryFieldUnderItsOwnName)
{
    rt::Bindings scope;
    TestRecord state({{"NS", true, "", 1}, {"ERR", false, "", 0}, {"STS", true, "", 0}});
    EXPECT_EQ(scope.bindFields(state), 3);
    EXPECT_EQ(rt::evaluateText("NS + STS + 1", scope), "2");
    EXPECT_TRUE(scope.assign("err", "Ошибка"));
    EXPECT_EQ(rt::evaluateText("ERR", scope), "Ошибка");
    // bindFields takes no prefix and binds no name for the whole record.
    EXPECT_FALSE(scope.isBound("NS:RECORD"));
}

TEST(Variables, ReadAndAssignedThroughTheirNames)
{
    rt::Bindings scope;
    std::string b1, b2;
    // The scope refers to the string itself: assign writes into b1, and a later direct change of
    // b1 is what the next evaluation reads.
    scope.bindVariable("B_1", b1);
    scope.bindVariable("B_2", b2);
    // What a program "B_1 := 1 ; B_2 := B_1 + 1" does, item by item.
    scope.assign("B_1", rt::evaluateText("1", scope));
    // Must follow the assignment to B_1, whose new value it reads: 1 + 1 = 2.
    scope.assign("B_2", rt::evaluateText("B_1 + 1", scope));
    EXPECT_EQ(b1, "1");
    EXPECT_EQ(b2, "2");
    b1 = "41";
    EXPECT_EQ(rt::evaluateText("b_1 + 1", scope), "42");
}

TEST(Procedures, ParametersInFormulaOrderAndMissingOnesEmpty)
{
    rt::Bindings scope;
    std::vector<std::string> seen;
    scope.bindProcedure("GrCount", 1, [&](std::span<const std::string> p) {
        // Copied, because the span belongs to the call.
        seen.assign(p.begin(), p.end());
        return std::string("1");
    });
    std::string sts = "0";
    scope.bindVariable("STS", sts);
    // Too few arguments are filled up with empty texts, while too many, as in LF(1) below, are an
    // error.
    EXPECT_EQ(rt::evaluateText("GrCount()", scope), "1");
    EXPECT_EQ(seen, std::vector<std::string>{""});
    EXPECT_EQ(rt::evaluateText("GrCount(STS+1)=1", scope), "1");
    EXPECT_EQ(seen, std::vector<std::string>{"1"});

    scope.bindProcedure("LF", 0, [](std::span<const std::string> p) { return std::to_string(p.size()); });
    EXPECT_EQ(rt::evaluateText("LF()", scope), "0");
    EXPECT_EQ(rt::evaluateText("LF(1)", scope), "");
    EXPECT_EQ(scope.errorCode(), 78);
}

TEST(Procedures, CalledByNameFromCode)
{
    rt::Bindings scope;
    scope.bindProcedure("Join", 2, [](std::span<const std::string> p) { return p[0] + "|" + p[1]; });
    std::string text = "x";
    scope.bindVariable("T", text);
    EXPECT_EQ(scope.call("join", {"a"}), "a|");
    // Called from code, a surplus argument is dropped; in an expression it would fail with error
    // 78.
    EXPECT_EQ(scope.call("JOIN", {"a", "b", "c"}), "a|b");
    // T is bound, but as a variable, so calling it gives an empty text.
    EXPECT_EQ(scope.call("T", {}), "");
    EXPECT_EQ(scope.call("Nothing", {"a"}), "");
}

TEST(Procedures, CountsAndNamesAreChecked)
{
    rt::Bindings scope;
    auto any = [](std::span<const std::string>) { return std::string(); };
    // 11 parameters are the most a procedure may have.
    EXPECT_TRUE(scope.bindProcedure("BrSQL", 11, any));
    EXPECT_FALSE(scope.bindProcedure("TooMany", 12, any));
    EXPECT_FALSE(scope.bindProcedure("Negative", -1, any));
    EXPECT_FALSE(scope.bindProcedure("1bad", 1, any));
    // A colon must stand between two name characters, so it cannot end a name; "Х:Ё_1" below has
    // it inside.
    EXPECT_FALSE(scope.bindProcedure("bad:", 1, any));
    EXPECT_FALSE(scope.bindProcedure("a b", 1, any));
    EXPECT_FALSE(scope.bindProcedure("", 1, any));
    EXPECT_TRUE(scope.bindProcedure("_BEGIN_", 0, any));
    EXPECT_TRUE(scope.bindProcedure("Х:Ё_1", 0, any));
}

TEST(Procedures, AndAndOrCallOnlyAsFarAsNeeded)
{
    rt::Bindings scope;
    int calls = 0;
    scope.bindProcedure("F", 1, [&](std::span<const std::string> p) {
        ++calls;
        return p[0];
    });
    // Each text with the calls it should make. In the fourth, F(0) is false and the first F(1)
    // true, so the last is not reached: 2. xor needs both sides, and choose runs only the picked
    // argument.
    const std::vector<std::pair<const char*, int>> cases = {
        {"0 and F(1)", 0},    {"1 and F(1)", 1},
        {"1 or F(1)", 0},     {"0 or F(0) or F(1) or F(1)", 2},
        {"F(1) xor F(1)", 2}, {"choose(1, F(1), F(2))", 1},
    };
    for (const auto& [text, expected] : cases) {
        calls = 0;
        rt::evaluateText(text, scope);
        EXPECT_EQ(calls, expected) << text;
    }
}

TEST(Procedures, ABoundProcedureComesBeforeABuiltIn)
{
    rt::Bindings scope;
    EXPECT_EQ(rt::evaluateText("clip('a  ') & '|'", scope), "a|");
    scope.bindProcedure("CLIP", 1, [](std::span<const std::string> p) { return "<" + p[0] + ">"; });
    // The bound procedure is found under any case and gets its argument with the spaces still on.
    EXPECT_EQ(rt::evaluateText("clip('a  ') & '|'", scope), "<a  >|");
}

TEST(Procedures, MayEvaluateAndRebindWhileCalled)
{
    rt::Bindings scope;
    std::string x = "5";
    scope.bindVariable("X", x);
    const rt::Expression inner = rt::Expression::compile("X * 2");
    // The procedure evaluates the same and other expressions, and replaces its own binding.
    scope.bindProcedure("Again", 1, [&](std::span<const std::string> p) {
        const std::string r = inner.evaluate(scope) + p[0];
        // Replaces the procedure while it is running, so the evaluation has to keep the old one
        // alive until it is done with it.
        scope.bindProcedure("Again", 1, [](std::span<const std::string>) { return std::string("new"); });
        return r;
    });
    const rt::Expression outer = rt::Expression::compile("Again('a') & X & Again('b')");
    // The names resolved at the start hold for the whole evaluation: "10a", then X as "5", then
    // the old procedure again with "10b". The next evaluation resolves anew and calls the
    // replacement.
    EXPECT_EQ(outer.evaluate(scope), "10a510b");
    EXPECT_EQ(outer.evaluate(scope), "new5new");
    EXPECT_EQ(inner.evaluate(scope), "10");
}

TEST(Procedures, OneShotTextsSurviveNestedEvaluationsOfManyOthers)
{
    rt::Bindings scope;
    std::string x = "3";
    scope.bindVariable("X", x);
    scope.bindProcedure("Many", 0, [&](std::span<const std::string>) {
        std::string last;
        // The outer text is half evaluated while 600 different texts are compiled and evaluated,
        // so its compiled form must outlive them. The last is X + 599: 3 + 599 = 602, and 603 once
        // X is 4.
        for (int i = 0; i < 600; ++i)
            last = rt::evaluateText("X + " + std::to_string(i), scope);
        return last;
    });
    EXPECT_EQ(rt::evaluateText("Many() & '/' & X", scope), "602/3");
    x = "4";
    EXPECT_EQ(rt::evaluateText("Many() & '/' & X", scope), "603/4");
}

TEST(Levels, ALevelDropsWhatWasBoundInIt)
{
    rt::Bindings scope;
    std::string outer = "outer", inner = "inner", only = "only";
    scope.bindVariable("V", outer);
    const rt::Expression v = rt::Expression::compile("V");
    EXPECT_EQ(v.evaluate(scope), "outer");

    EXPECT_EQ(scope.openLevel(), 1);
    EXPECT_EQ(v.evaluate(scope), "outer"); // lower levels stay visible
    scope.bindVariable("V", inner);
    scope.bindVariable("ONLY", only);
    // The same compiled expression must notice a binding added on the upper level.
    EXPECT_EQ(v.evaluate(scope), "inner");
    EXPECT_EQ(rt::evaluateText("ONLY", scope), "only");

    EXPECT_TRUE(scope.closeLevel());
    EXPECT_EQ(scope.level(), 0);
    EXPECT_EQ(v.evaluate(scope), "outer");
    EXPECT_EQ(rt::evaluateText("ONLY", scope), "");
    EXPECT_EQ(scope.errorCode(), 1011);
    // Level 0 cannot be closed.
    EXPECT_FALSE(scope.closeLevel());
}

TEST(Levels, ALaterBindingOnTheSameLevelReplaces)
{
    rt::Bindings scope;
    std::string a = "a", b = "b", c = "c";
    scope.bindVariable("V", a);
    scope.bindVariable("v", b);
    EXPECT_EQ(rt::evaluateText("V", scope), "b");
    scope.openLevel();
    scope.bindVariable("V", c);
    scope.bindVariable("V", a);
    // Nothing is bound on this third level, so V is found one below, where `a` has replaced `c`.
    // Closing both leaves `b` from level 0.
    scope.openLevel();
    EXPECT_EQ(rt::evaluateText("V", scope), "a");
    scope.closeLevel();
    scope.closeLevel();
    EXPECT_EQ(rt::evaluateText("V", scope), "b");
}

TEST(Current, EachOwnerInstallsItsScope)
{
    rt::Bindings first, second;
    std::string a = "first", b = "second";
    first.bindVariable("WHO", a);
    second.bindVariable("WHO", b);
    const rt::Expression who = rt::Expression::compile("WHO");
    {
        rt::CurrentBindingsScope use(first);
        EXPECT_EQ(who.evaluate(), "first");
        {
            rt::CurrentBindingsScope nested(second);
            EXPECT_EQ(who.evaluate(), "second");
        }
        // The end of the inner block puts back the scope that was current before it, not the
        // default one.
        EXPECT_EQ(who.evaluate(), "first");
    }
    rt::setCurrentBindings(&second);
    EXPECT_EQ(&rt::currentBindings(), &second);
    // setCurrentBindings restores nothing by itself. Without this the OS thread would keep
    // pointing at `second` after the test has ended.
    rt::setCurrentBindings(nullptr);
    EXPECT_NE(&rt::currentBindings(), &second);
    EXPECT_EQ(who.evaluate(), ""); // the OS thread's own scope has no WHO
}

TEST(Current, OSThreadsHaveTheirOwnDefaultScope)
{
    std::string here = "here";
    rt::currentBindings().bindVariable("SEEN_HERE", here);
    // Starts as true, so the check below passes only if the other thread really ran and found
    // nothing.
    bool boundThere = true;
    std::thread other([&] { boundThere = rt::currentBindings().isBound("SEEN_HERE"); });
    // Joined before the result is read, so the two threads never touch the flag at the same time.
    other.join();
    EXPECT_FALSE(boundThere);
    EXPECT_TRUE(rt::currentBindings().isBound("seen_here"));
}

TEST(Errors, EachScopeKeepsItsOwnState)
{
    rt::Bindings a, b;
    rt::evaluateText("nosuch", a);
    EXPECT_EQ(a.errorCode(), 1011);
    EXPECT_EQ(b.errorCode(), 0);
    // Setting a number by hand is enough for the text to follow: 78 reads as a call with a wrong
    // number of parameters.
    a.setError(78);
    EXPECT_EQ(a.errorText(), "Вызов функции с неверным количеством параметров");
    a.clearError();
    EXPECT_EQ(a.errorCode(), 0);
}

} // namespace
