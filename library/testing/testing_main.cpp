// main() of window tests: a QApplication on Qt's offscreen platform, then every GoogleTest case.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Window tests never need a screen; this holds also when the runner lists the tests outside ctest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
