/*
 * Checks closing the other program threads and opening documents through an associated program.
 * The closing tests run real program threads that count the close-downs they take. The opening
 * tests put a small shell script in place of the desktop's opener; it writes its arguments to a
 * file, and the test waits for that file because the script runs detached.
 */
#include "library/globals/program_control.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "runtime/threads/program_thread.h"

namespace {

// A thread whose procedure holds `depth` nested windows: each close-down closes one of them.
void nestedWindows(int depth, std::vector<int>* closed)
{
    int taken = 0;
    while (taken < depth) {
        // Other events are passed over, so only close-downs count toward the depth.
        if (rt::waitEvent().number == rt::event::CloseDown) {
            ++taken;
        }
    }
    // Reached only after the last window closes, so the list shows the order in which threads
    // finished.
    closed->push_back(rt::threadNumber());
}

TEST(CloseOtherThreads, ClosesEveryThreadButTheFirst)
{
    std::vector<int> closed;
    std::string result = "unset";
    int frameLeft = -1;
    const int frame = rt::start([&] {
        rt::waitEvent(); // the frame waits for its command
        result = glo::CloseOtherThreads();
        frameLeft = rt::liveThreadCount();
        rt::waitEvent();
    });
    // CloseOtherThreads stops at thread 2, so the caller must be thread 1 to be spared.
    ASSERT_EQ(frame, 1);
    for (int depth : {1, 3, 2}) {
        rt::start([depth, &closed] { nestedWindows(depth, &closed); });
    }
    ASSERT_EQ(rt::liveThreadCount(), 4);

    rt::post(rt::event::Accepted, frame);
    // frameLeft is set after result, so once it leaves -1 both can be checked.
    rt::processUntil([&] { return frameLeft >= 0; }, 10000);
    EXPECT_EQ(result, "");
    EXPECT_EQ(frameLeft, 1);
    // Threads 2, 3 and 4 hold 1, 3 and 2 windows. Thread 4 takes two close-downs and ends before
    // thread 3 gets its first.
    EXPECT_EQ(closed, (std::vector<int>{4, 3, 2})) << "from the highest number down";

    rt::post(rt::event::CloseDown, frame);
    rt::processUntilIdle();
    EXPECT_EQ(rt::liveThreadCount(), 0);
}

TEST(CloseOtherThreads, WithNoOtherThreadDoesNothing)
{
    std::string result = "unset";
    // The highest number is 1 here, so the loop down to 2 has no pass.
    rt::start([&] { result = glo::CloseOtherThreads(); });
    rt::processUntilIdle();
    EXPECT_EQ(result, "");
    EXPECT_EQ(rt::liveThreadCount(), 0);
}

class RunExe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The opener writes each argument it gets on a line of its own.
        opener = dir.filePath("opener.sh");
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a .part file that is then renamed, so opened.txt never appears half
        // written to the waiting test.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\n"
                                    "mv '%1.part' '%1'\n")
                         .arg(dir.filePath("opened.txt"))
                         .toUtf8());
        // Closed before it is run: the text must be flushed, and Linux refuses to execute a file
        // still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        glo::setDocumentOpener(opener.toStdString());
    }
    // An empty opener brings back the search for xdg-open.
    void TearDown() override { glo::setDocumentOpener({}); }

    QStringList openedArguments()
    {
        const QString out = dir.filePath("opened.txt");
        rt::processUntil([&] { return QFileInfo::exists(out); }, 10000);
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString opener;
};

TEST_F(RunExe, OpensAnExistingFileAsOneArgumentWithoutAShell)
{
    const QString name = dir.filePath("отчёт; echo x $(id).html");
    QFile doc(name);
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    // The three trailing blanks are clipped before the file is looked up.
    EXPECT_GT(glo::RUNEXE((name + "   ").toStdString(), glo::ShowNormal), 32);
    // The name holds blanks, a semicolon and $(id); a shell would split or expand it, giving other
    // lines than this one.
    EXPECT_EQ(openedArguments(), QStringList{name});
}

struct RunExeCase {
    const char* what;
    const char* file;   // relative to the test folder; "" stays empty
    const char* opener; // "" keeps the test's opener
    int result;
};

// Takes the script and folder from RunExe and adds the table's parameter.
class RunExeFailures : public RunExe, public ::testing::WithParamInterface<RunExeCase> {};

TEST_P(RunExeFailures, ReportsTheSystemsCodes)
{
    const RunExeCase& c = GetParam();
    QFile existing(dir.filePath("present.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    if (*c.opener != 0) {
        // Replaces the opener that SetUp has already set; TearDown clears either one.
        glo::setDocumentOpener(dir.filePath(c.opener).toStdString());
    }
    // An empty name is passed as three blanks, which must count as no name.
    const std::string file = *c.file == 0 ? std::string("   ") : dir.filePath(c.file).toStdString();
    EXPECT_EQ(glo::RUNEXE(file, glo::ShowMaximized), c.result) << c.what;
}

// The file is checked before the opener, so a missing file gives 2; 31 needs an existing file and
// an opener that cannot be started.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunExeFailures,
    ::testing::Values(RunExeCase{"blank name", "", "", 2}, RunExeCase{"missing file", "absent.txt", "", 2},
                      RunExeCase{"no opener program", "present.txt", "no-such-opener", 31}));

} // namespace
