// main() of the test programs that bring none of their own: the process takes its locale from the
// environment, as the program does through Qt, so that these tests too run under the users' locale
// that ctest gives them (cmake/Yarven.cmake). Then every GoogleTest case.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
