// Data handles and bindings that need the tables of a program thread.
#include "data/application_tables.h"
#include "data/directory/record_binding.h"
#include "data/directory/table_directory.h"
#include "data/directory/thread_tables.h"
#include "reports/data_handles.h"
#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/tests/eval_probe.h"
#include "reports/tests/program_thread_support.h"
#include "reports/vocabulary.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/collation.h"
#include "runtime/values/number_text.h"
#include "runtime/values/text.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace reports {
namespace {

using testing::evalText;
using testing::isBound;
using testing::runOnProgramThread;

TEST(TableHandles, FieldsOfTablesReadAndWrite)
{
    runOnProgramThread([] {
        // Program threads share the GUI thread's scope here, so without a scope of its own the
        // test would leave its names bound for the tests that follow.
        testing::FreshScope scope;
        BindAll("ALL");
        // This reference is the same buffer that GetVal and SetVal work on: a value set here is
        // read by GetVal, and one written by SetVal is found here. AA15 is the prefix of table 66,
        // which is why both names reach it.
        rt::Record& record = data::threadTable(66).record();
        record.setText("AA15:IDMT", "42");
        EXPECT_EQ(GetVal("AA15", "AA15:IDMT"), "42");
        EXPECT_EQ(GetVal("aa15:", "aa15:idmt"), "42");
        EXPECT_EQ(GetVal("66", "AA15:IDMT"), "42");
        EXPECT_EQ(ResolveHandle("F", "AA15"), "AA15");
        EXPECT_EQ(currentHandle().kind, HandleVid::Table);
        // A table resolves for "F" but not for "Q", unlike the memory tables, which have a queue.
        EXPECT_EQ(ResolveHandle("Q", "AA15"), "");
        EXPECT_EQ(SetVal("AA15", "AA15:IDMT", "43"), "43");
        std::string id;
        record.text("AA15:IDMT", id);
        EXPECT_EQ(rt::clip(id), "43");
        EXPECT_EQ(FieldRef("AA15:IDMT"), "1");
        EXPECT_EQ(FieldRef("aa15:record"), "1");
        EXPECT_EQ(FieldRef("AA15:NOSUCH"), "");
        EXPECT_EQ(FieVal("AA15:IDMT", ""), "43");
        // The RECORD name stands for all fields joined in field order. Only the end of the joined
        // text is clipped, so padding between fields counts and must not be trimmed field by
        // field.
        std::string whole;
        for (int i = 0; i < record.fieldCount(); ++i)
            whole += record.text(i);
        EXPECT_EQ(FieVal("AA15:RECORD", ""), rt::clip(whole));
        // A program assigns table fields by their names.
        EXPECT_EQ(PRG("AA15:IDMT := '44'"), "44");
        record.text("AA15:IDMT", id);
        EXPECT_EQ(rt::clip(id), "44");
    });
}

TEST(TableHandles, BindAllTablesBindsTheApplicationTables)
{
    runOnProgramThread([] {
        testing::FreshScope scope;
        BindAll("ALL");
        // BindAll alone leaves the table names unbound. GetVal and SetVal in the test above manage
        // without a call to BindAllTables, but a formula that uses the bare name needs the
        // binding.
        EXPECT_FALSE(isBound("AA15:IDMT"));
        EXPECT_EQ(BindAllTables(""), "");
        EXPECT_TRUE(isBound("AA15:IDMT"));
        EXPECT_TRUE(isBound("AA15:RECORD"));
        EXPECT_TRUE(isBound("S6:RECORD"));
        EXPECT_EQ(BindAllTables("1"), "1");
        data::threadTable(66).record().setText("AA15:IDMT", "7");
        // The value was set after the names were bound, so the binding must read the live buffer
        // and not a copy taken at bind time. The clip removes field padding that would otherwise
        // stand before the '!'.
        EXPECT_EQ(evalText("clip(AA15:IDMT) & '!'"), "7!");
    });
}

// What the current scope makes of every application table's names (each field's label and
// "<prefix>:RECORD"): the binding's kind, the record buffer and field it reads; -1 and none when
// the name is unbound.
std::vector<std::tuple<std::string, int, const rt::Record*, int>> tableNamesBound()
{
    std::vector<std::tuple<std::string, int, const rt::Record*, int>> out;
    const rt::Bindings& scope = rt::currentBindings();
    for (int number = 1; number <= data::kApplicationTableCount; ++number) {
        // Dereferenced without a check, so each number from 1 to kApplicationTableCount must have
        // a description.
        const rt::TableDescription& t = *data::tableByNumber(number);
        std::vector<std::string> names{t.prefix + ":RECORD"};
        for (const rt::FieldDescription& f : t.fields)
            names.push_back(f.label);
        for (const std::string& name : names) {
            const auto b = scope.find(rt::normalName(name));
            // Buffers are compared by address, so two lists agree only if each name leads to the
            // very same record object. Both lists therefore have to be taken on one thread.
            out.emplace_back(name, b ? int(b->kind) : -1,
                             b && b->record ? data::boundBuffer(*b->record) : nullptr, b ? b->field : -1);
        }
    }
    return out;
}

TEST(TableHandles, BindAllTablesBindsWhatBindingEachTableBinds)
{
    runOnProgramThread([] {
        std::vector<std::tuple<std::string, int, const rt::Record*, int>> oneByOne;
        {
            // The inner block ends this scope before the second one is installed; otherwise the
            // names bound one by one could hide a name that BindAllTables misses.
            testing::FreshScope scope;
            BindAll("ALL");
            // Tables are bound as 1, 2, 3 and so on, and the empty answer for the first number
            // without a table is what ends the loop.
            for (int n = 1;; ++n)
                if (data::TableDirectory("BIND", rt::numberText(std::int64_t(n))).empty())
                    break;
            oneByOne = tableNamesBound();
        }
        testing::FreshScope scope;
        BindAll("ALL");
        BindAllTables("");
        EXPECT_EQ(tableNamesBound(), oneByOne);
        // Two lists of unbound names would also be equal, so this count shows that buffers were
        // really bound.
        EXPECT_GT(std::count_if(oneByOne.begin(), oneByOne.end(),
                                [](const auto& name) { return std::get<2>(name) != nullptr; }),
                  1000);
    });
}

TEST(ThreadBinding, EveryProgramThreadBindsAtItsStart)
{
    registerVocabulary();
    // Registering a second time must leave the results below unchanged.
    registerVocabulary();
    runOnProgramThread([] {
        // Until the scopes follow the program threads, the threads share the GUI thread's scope.
        EXPECT_EQ(evalText("Filtr('1=1') & CompileFind('a', 'F', '')"), "1((Find1('%a%',F))) ");
        EXPECT_EQ(evalText("BindAll('ALL')"), "");
        formulaState().B[0] = "first";
        EXPECT_EQ(evalText("B_1"), "first");
    });
    // A second thread gets its own formula state: B_1 is empty again although the first thread
    // stored "first", and NC is 0, so the joined text is "0". No BindAll is called here, so the
    // names must have been bound at the thread's start.
    runOnProgramThread([] { EXPECT_EQ(evalText("B_1 & NC"), "0"); });
}

} // namespace
} // namespace reports

namespace reports {
namespace {

TEST(HandleRegistry, RegistersEveryHandleAndItsFields)
{
    testing::runOnProgramThread([] {
        testing::FreshScope scope;
        BindAll("ALL");
        EXPECT_EQ(HandleRegistry("INIT"), "200"); // 191 tables, then the nine handles of the language
        // While the registry stands, a second INIT answers an empty text instead of a count.
        EXPECT_EQ(HandleRegistry("INIT"), "");
        EXPECT_TRUE(testing::isBound("AA15:IDMT"));
        data::threadTable(66).record().setText("AA15:IDMT", "5");
        EXPECT_EQ(rt::clip(HandleFieldValue("aa15:idmt")), "5");
        // Set after INIT, so HandleFieldValue has to fetch the current value and not one stored at
        // registration.
        formulaState().B[2] = "b3";
        EXPECT_EQ(HandleFieldValue("B_3"), "b3");
        EXPECT_EQ(HandleFieldValue("NOSUCH"), "");
        EXPECT_EQ(HandleOpen("aa15", "HAND"), "AA15");
        EXPECT_EQ(HandleOpen("_begin_", "1"), "_BEGIN_");
        EXPECT_EQ(HandleOpen("nosuch", "HAND"), "");
        const auto& fields = formulaState().registryFields;
        // The order is that of compareText, so a search through this list must compare the same
        // way. Equal neighbours pass, since only a smaller name after a larger one breaks the
        // order.
        EXPECT_TRUE(std::is_sorted(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
            return rt::compareText(a.NAM1, b.NAM1) < 0;
        }));
        EXPECT_EQ(HandleRegistry("KILL"), "");
        // The same call answered "AA15" above, so the empty text shows that KILL removed the
        // handle.
        EXPECT_EQ(HandleOpen("AA15", "HAND"), "");
    });
}

} // namespace
} // namespace reports
