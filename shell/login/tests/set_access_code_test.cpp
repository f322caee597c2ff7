// The installer's tool that sets an access code, run as an installer runs it.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The defaults describe a tool that did not finish, so a timeout fails the checks without a case
// of its own.
struct ToolRun {
    int status = -1;
    bool crashed = true;
    std::string errors;
};

ToolRun runTool(const std::string& base, const std::string& code)
{
    QProcess tool;
    tool.start(QStringLiteral(YARVEN_SET_ACCESS_CODE),
               {QString::fromStdString(base), QStringLiteral("ADMINCODE")});
    // The code goes through the standard input, as the tool reads it; closing the channel then
    // ends that input.
    tool.write(QByteArray::fromStdString(code + "\n"));
    tool.closeWriteChannel();
    ToolRun run;
    if (!tool.waitForFinished(30000))
        return run;
    // The exit code means something only after a normal exit, so both are kept.
    run.crashed = tool.exitStatus() != QProcess::NormalExit;
    run.status = tool.exitCode();
    run.errors = tool.readAllStandardError().toStdString();
    return run;
}

TEST(SetAccessCode, AProgramFolderThatIsNotThereIsNamedInOneLine)
{
    QTemporaryDir temporary;
    const std::string missing = temporary.filePath(QStringLiteral("no-such-folder")).toStdString();
    // The tool checks the parent of the base, here the missing folder itself.
    const ToolRun run = runTool(missing + "/yarven", "k0d");
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("no program folder " + missing), std::string::npos) << run.errors;
    // The first line break is also the last character: exactly one line.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
}

TEST(SetAccessCode, AProgramFolderThatIsThereGetsTheCodeInItsGlobalStore)
{
    QTemporaryDir folder;
    // Only the folder exists beforehand; the store "yarven.G" is made by the run.
    const std::string base = folder.filePath(QStringLiteral("yarven")).toStdString();
    const ToolRun run = runTool(base, "k0d");
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(base + ".G"));
}

} // namespace
