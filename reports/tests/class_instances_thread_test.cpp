// The class instances of a program thread are disposed of when the thread ends, while its tables
// are still there to be given back.
#include "data/directory/thread_tables.h"
#include "reports/class_instances.h"
#include "reports/tests/program_thread_support.h"
#include "reports/vocabulary.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

struct Disposal {
    bool disposed = false;
    bool tablesThere = false;
};
Disposal disposal;

class TableHolder : public ClassInstance {
public:
    ~TableHolder() override
    {
        disposal.disposed = true;
        disposal.tablesThere = data::existingThreadTable(66) != nullptr;
    }
    std::string operate(std::string_view, std::string_view) override { return ""; }
};

TEST(ThreadClassInstances, AreDisposedOfAtTheThreadsEndBeforeItsTables)
{
    registerVocabulary();
    registerClassKind("HOLDER", [] { return std::make_unique<TableHolder>(); });
    disposal = {};
    testing::runOnProgramThread([] {
        data::threadTable(66);
        ASSERT_NE(createClassInstance("kept", "HOLDER"), nullptr);
    });
    registerClassKind("HOLDER", {});
    EXPECT_TRUE(disposal.disposed);
    EXPECT_TRUE(disposal.tablesThere);
    EXPECT_FALSE(classKindKnown("HOLDER"));
}

} // namespace
} // namespace reports
