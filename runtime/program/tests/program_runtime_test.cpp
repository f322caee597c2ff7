#include <QCoreApplication>

#include <gtest/gtest.h>

#include "runtime/expressions/bindings.h"
#include "runtime/expressions/expression.h"
#include "runtime/program/program_runtime.h"
#include "runtime/threads/program_thread.h"

namespace {

// Each program thread evaluates against its own scope: a variable bound on one thread is not seen
// by another, even while both wait in the middle of their work.
TEST(ProgramRuntime, EveryThreadHasItsOwnBindingScope)
{
    rt::installProgramRuntime();
    std::string seenByFirst, seenBySecond;
    std::string firstValue = "один", secondValue = "два";
    const int first = rt::start([&] {
        rt::currentBindings().bindVariable("X", firstValue);
        rt::waitEvent();
        seenByFirst = rt::evaluateText("X", rt::currentBindings());
    });
    const int second = rt::start([&] {
        EXPECT_FALSE(rt::currentBindings().isBound("X"));
        rt::currentBindings().bindVariable("X", secondValue);
        rt::waitEvent();
        seenBySecond = rt::evaluateText("X", rt::currentBindings());
    });
    rt::post(1, first);
    rt::post(1, second);
    rt::processUntilIdle();
    EXPECT_EQ(seenByFirst, "один");
    EXPECT_EQ(seenBySecond, "два");
    EXPECT_EQ(rt::liveThreadCount(), 0);
    // The GUI side keeps its own scope.
    EXPECT_FALSE(rt::currentBindings().isBound("X"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
