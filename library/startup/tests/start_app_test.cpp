#include "library/startup/job_conversion.h"
#include "library/startup/start_app.h"
#include "library/startup/work_functions.h"

#include "data/directory/table_directory.h"
#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "library/globals/globals.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_directory.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "library/testing/installed_program.h"
#include "library/testing/window_driver.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/program_end.h"

#include <QByteArray>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace lib {
namespace {

namespace fs = std::filesystem;

class StartAppTest : public ::testing::Test, protected testdata::InstalledProgram {
protected:
    void SetUp() override
    {
        install("startup");
        root = folder;
        program = root + "prog/";
        bin = root + "bin/";
        fs::create_directories(program);
        fs::create_directories(bin);
        savedPath = qgetenv("PATH");
        // PATH becomes the test's bin folder alone, without its closing separator, so office
        // programs installed on the machine cannot be found and change the results.
        qputenv("PATH", QByteArray::fromStdString(bin.substr(0, bin.size() - 1)));
        // The start-up state is one static object for the whole process, so values from an earlier
        // test would still be here.
        startupGlobals() = {};
        setStoreBases({}, {});
        setProgramLocation(program, "yarven");
        // With a stop installed, InitSystemFiles calls it instead of asking the Qt application to
        // exit. The lambda holds this, so TearDown has to remove it before the fixture goes.
        setProgramStop([this](const std::string& text) { stopText = text; });
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        setProgramStop({});
        setProgramLocation({}, {});
        setStoreBases({}, {});
        uninstall();
        // The start-up leaves table names that point into this test's folder; a later test must
        // not open tables through them.
        clearLibraryTableFileNames();
    }
    // InitSystemFiles asks merely whether the system store's file exists, so one empty PROP table
    // is enough to let a start go ahead.
    void makeSystemStore()
    {
        rt::DataSession session;
        rt::TableCopy props(libraryTable(PROPS), session);
        ASSERT_EQ(props.create(program + "yarven.S", "PROP"), 0);
        props.close();
    }
    // The script's content plays no part, because the start-up stores a program's path without
    // running it. The permissions make the file executable, as a program on PATH has to be.
    void makeProgram(const std::string& name)
    {
        const std::string path = bin + name;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // Runs body under the window driver. finished tells that body came back, not that it passed:
    // an ASSERT failing inside body leaves body alone, and finished is still set.
    void run(std::function<void()> body)
    {
        // Some tests call run several times, so a true left by the previous run would hide a body
        // that never came back.
        finished = false;
        driver.start([this, body = std::move(body)] {
            body();
            finished = true;
        });
    }
    // A parameter's value and flags, read straight from a store.
    struct Stored {
        std::string val, dsc;
        // The -1 stays when no record is found, which keeps a missing parameter apart from one
        // whose flag is stored as 0.
        long hid = -1, ns = -1;
    };
    // Uses EXPECT for the open because a failing ASSERT returns without a value, which does not
    // compile in a function that returns one.
    static Stored stored(const std::string& file, const std::string& name)
    {
        rt::TableCopy t(libraryTable(PROPS), data::threadSession());
        EXPECT_EQ(t.open(file, "PROP"), 0);
        // Clearing first keeps leftovers in the record buffer out of the lookup; the name is the
        // one field filled in for it.
        t.record().clear();
        setField(t, "P_:NAME", name);
        Stored s;
        if (t.get(0) == 0)
            s = {fieldText(t, "P_:VAL"), fieldText(t, "P_:DSC"), long(fieldNumber(t, "P_:HID")),
                 long(fieldNumber(t, "P_:NS"))};
        t.close();
        return s;
    }

    // program and bin end in a separator, so file names are appended directly. stopText stays
    // empty unless the program stop was called.
    std::string root, program, bin, stopText;
    QByteArray savedPath;
    bool finished = false;
    WindowDriver driver;
};

TEST_F(StartAppTest, AFreshProgramFolderGetsItsStoresAndSettings)
{
    makeSystemStore();
    makeProgram("localc");
    makeProgram("firefox");
    run([&] {
        // Lower case on purpose: StartAPP upper-cases the word before comparing it.
        EXPECT_EQ(StartAPP("init"), "");
        EXPECT_EQ(globalBase(), program + "yarven");
        EXPECT_EQ(localBase(), program + "yarven");
        EXPECT_EQ(localFolder(), program);
        const glo::ProcessGlobals& g = glo::process();
        EXPECT_EQ(g.PATHTEMP, program + "TEMP/");
        EXPECT_EQ(g.PATHFORM, program + "yarven.J");
        EXPECT_EQ(g.EDITNAME1, bin + "localc");
        // No lowriter was made and a word processor has no fallback, so the setting stays empty.
        EXPECT_EQ(g.EDITNAME2, "");
        // The first browser candidate, x-www-browser, is absent, so the search goes on to the
        // second, firefox.
        EXPECT_EQ(g.EDITNAME3, bin + "firefox");
        // No text viewer is in bin, so the fallback is stored as a bare name, without a folder.
        EXPECT_EQ(g.EDITNAME4, "xdg-open");
        EXPECT_EQ(startupGlobals().SQLMODE, 2);
        EXPECT_EQ(startupGlobals().FONT, 0);
        EXPECT_EQ(libraryTableFileName(SYSTAB), program + "yarven.S\\!SYSTAB");
        EXPECT_EQ(libraryTableFileName(ZFF), program + "yarven.G\\!ZFF");
        EXPECT_EQ(libraryTableFileName(ZSQL), program + "yarven.J\\!FMS");
        EXPECT_EQ(libraryTableFileName(ZSQGP), program + "yarven.J\\!FMP");
        EXPECT_EQ(libraryTableFileName(ZSQG), program + "yarven.J\\!FMG");

        const Stored temp = stored(program + "yarven.L", "PATHTEMP");
        EXPECT_EQ(temp.val, program + "TEMP/");
        EXPECT_EQ(temp.dsc, "Путь к TEMP файлам");
        EXPECT_EQ(temp.hid, 0);
        const Stored form = stored(program + "yarven.L", "PATHFORM");
        EXPECT_EQ(form.val, program + "yarven.J");
        EXPECT_EQ(form.dsc, "Файл заданий");
        // PATHFORM is written with "HIDE" and so has the flag 1; PATHTEMP above is written without
        // it and has 0.
        EXPECT_EQ(form.hid, 1);
        EXPECT_EQ(stored(program + "yarven.L", "EXCEL").dsc, "Редактор EXCEL");
        EXPECT_EQ(stored(program + "yarven.L", "WINWORD").val, ""); // not found: not kept
        const Stored server = stored(program + "yarven.G", "SERVER");
        EXPECT_EQ(server.dsc, "Основное подключение");
        EXPECT_EQ(server.hid, 1);
        EXPECT_EQ(server.ns, 1);

        // The temporary folder is written again at every start.
        Prop("LOCSET", "PATHTEMP", "/elsewhere/");
        Prop("GLOSET", "SERVER", "srv,db");
        Prop("GLOSET", "FONT", "700");
        EXPECT_EQ(StartAPP("INIT"), "");
        EXPECT_EQ(Loc("PATHTEMP"), program + "TEMP/");
        // A SERVER that is not blank switches the mode from 2 to 0 at the next start.
        EXPECT_EQ(startupGlobals().SQLMODE, 0);
        // SERVER is held as a fixed string of 300, so its padding must be clipped before
        // comparing.
        EXPECT_EQ(std::string(rt::clip(startupGlobals().SERVER)), "srv,db");
        // FONT is kept in an unsigned char, so 700 wraps: 700 - 2 * 256 = 188.
        EXPECT_EQ(startupGlobals().FONT, 700 % 256);
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(fs::is_directory(program + "TEMP"));
    EXPECT_TRUE(fs::exists(program + "yarven.J"));
    EXPECT_TRUE(stopText.empty());
}

TEST_F(StartAppTest, AMissingSystemStoreEndsTheProgram)
{
    bool result = true;
    // The exit status is process-wide; setting it to 0 first shows that FatalEnd comes from this
    // start.
    rt::setExitStatus(0);
    driver.expectMessage("Нет файла " + program + "yarven.S", "OK");
    run([&] { result = InitSystemFiles(); });
    EXPECT_TRUE(finished);
    EXPECT_FALSE(result);
    EXPECT_EQ(stopText, "Нет файла " + program + "yarven.S");
    EXPECT_EQ(rt::exitStatus(), rt::FatalEnd); // the program ends as a failure
    // InitSystemFiles returns before it sets the store bases, so neither the local nor the global
    // store is created.
    EXPECT_FALSE(fs::exists(program + "yarven.L"));
    EXPECT_FALSE(fs::exists(program + "yarven.G"));
}

TEST_F(StartAppTest, UnknownWordsAndJobFileSteps)
{
    makeSystemStore();
    run([&] {
        EXPECT_EQ(StartAPP("START"), "Err: StartAPP START");
        // The word must match whole: "INITX" is not taken for "INIT".
        EXPECT_EQ(StartAPP("INITX"), "Err: StartAPP INITX");
        // The job file words below build on the store bases and on the PATHFORM parameter that
        // this start sets.
        StartAPP("INIT");
        EXPECT_EQ(StartAPP("GLOJOB"), "");
        EXPECT_EQ(glo::process().PATHFORM, program + "yarven.G");
        EXPECT_EQ(libraryTableFileName(ZSQL), program + "yarven.G\\!FMS");
        // GLOJOB and SYSJOB change the global PATHFORM and the three table names but leave the
        // stored parameter alone, which is how APPJOB can find its way back below.
        EXPECT_EQ(Loc("PATHFORM"), program + "yarven.J"); // not changed
        EXPECT_EQ(StartAPP("sysjob"), "");
        EXPECT_EQ(libraryTableFileName(ZSQG), program + "yarven.S\\!FMG");
        EXPECT_EQ(StartAPP("APPJOB"), "");
        EXPECT_EQ(glo::process().PATHFORM, program + "yarven.J");
    });
    EXPECT_TRUE(finished);
    // NEWFM: a cancelled dialog leaves the job file; a chosen one becomes the application's.
    driver.expectFileDialog("", "Найдите файл ЗАДАНИЙ (Job)");
    run([&] { StartAPP("NEWFM"); });
    EXPECT_TRUE(finished);
    driver.expectFileDialog(root + "other.j", "Найдите файл ЗАДАНИЙ (Job)");
    run([&] {
        StartAPP("NEWFM");
        EXPECT_EQ(glo::process().PATHFORM, root + "other.j");
        EXPECT_EQ(Loc("PATHFORM"), root + "other.j");
        EXPECT_EQ(libraryTableFileName(ZSQL), root + "other.j\\!FMS");
    });
    EXPECT_TRUE(finished);
    // The test never made this file; choosing it as the job file was enough for it to appear.
    EXPECT_TRUE(fs::exists(root + "other.j"));
}

TEST_F(StartAppTest, OfficeProgramsComeFromThePath)
{
    makeSystemStore();
    makeProgram("localc");
    makeProgram("lowriter");
    makeProgram("chromium");
    makeProgram("gedit");
    run([&] {
        // INIT searches for the single programs and not for the suite. chromium is third among the
        // browsers and gedit second among the viewers.
        StartAPP("INIT");
        EXPECT_EQ(Loc("WINWORD"), bin + "lowriter");
        EXPECT_EQ(glo::process().EDITNAME4, bin + "gedit");
        makeProgram("soffice");
        // Unlike OFFICE, SOFFICE overwrites the four settings even when they hold a program, so
        // lowriter and gedit give way to soffice.
        EXPECT_EQ(StartAPP("SOFFICE"), "");
        // The setting is written with a blank after the switch, "soffice --calc ", and is read
        // back without it.
        EXPECT_EQ(Loc("EXCEL"), bin + "soffice --calc");
        EXPECT_EQ(glo::process().EDITNAME1, bin + "soffice --calc");
        EXPECT_EQ(glo::process().EDITNAME3, bin + "soffice --web");
        // The search fills only what is empty: what "Open Office" set stays.
        fs::remove(bin + "lowriter");
        // EXCEL becomes the one empty setting, so the next search may fill it with localc and must
        // leave the other three.
        Prop("LOCDEL", "EXCEL");
        EXPECT_EQ(StartAPP("OFFICE"), "");
        EXPECT_EQ(Loc("WINWORD"), bin + "soffice --writer");
        EXPECT_EQ(glo::process().EDITNAME1, bin + "localc");
        EXPECT_EQ(glo::process().EDITNAME2, bin + "soffice --writer");
    });
    EXPECT_TRUE(finished);
}

// Programs the user chose in "Настройки" outlive every start and every search, found or not.
TEST_F(StartAppTest, TheSearchForOfficeProgramsKeepsWhatTheUserChose)
{
    makeSystemStore();
    makeProgram("chromium");
    // Neither path exists on disk. A chosen program is kept as written, with no check that it can
    // be found.
    const std::string viewer = root + "own/viewer";
    const std::string writer = root + "own/writer";
    run([&] {
        StartAPP("INIT");
        ASSERT_EQ(Loc("EXCEL"), ""); // no spreadsheet on the path: every start searches again
        Prop("LOCSET", "IEXPLORE", viewer, "Редктор IEXPLORE");
        Prop("LOCSET", "WINWORD", writer, "Редктор WINWORD");
        Prop("LOCSET", "TEXT", writer, "Редктор TEXT");
        // EXCEL is still empty, so this start does run the search; with chromium on PATH it could
        // replace the viewer if filled settings were not skipped.
        StartAPP("INIT");
        EXPECT_EQ(Loc("IEXPLORE"), viewer);
        EXPECT_EQ(Loc("WINWORD"), writer);
        EXPECT_EQ(Loc("TEXT"), writer);
        EXPECT_EQ(glo::process().EDITNAME2, writer);
        EXPECT_EQ(glo::process().EDITNAME3, viewer);
        // The word OFFICE searches whatever EXCEL holds, whereas INIT searches only while EXCEL is
        // empty.
        EXPECT_EQ(StartAPP("OFFICE"), "");
        EXPECT_EQ(glo::process().EDITNAME2, writer);
        EXPECT_EQ(glo::process().EDITNAME3, viewer);
        EXPECT_EQ(glo::process().EDITNAME4, writer);
        // What is empty is filled by what the search finds.
        makeProgram("localc");
        StartAPP("INIT");
        EXPECT_EQ(glo::process().EDITNAME1, bin + "localc");
        EXPECT_EQ(glo::process().EDITNAME3, viewer);
    });
    EXPECT_TRUE(finished);
}

// Root may write in every folder: a test that needs a folder its user may not write runs as the
// unprivileged user "nobody" while this lives, over the test's folder handed to that user. Root's
// saved user id stays, so that root comes back at the end. Nothing changes for any other user.
class UnprivilegedUser {
public:
    // The work is in drop because ASSERT needs a function returning void and cannot be used in a
    // constructor.
    explicit UnprivilegedUser(const std::string& folder) { drop(folder); }
    ~UnprivilegedUser()
    {
        if (!dropped_)
            return;
        // The user comes back before the group, since changing the group ids freely needs root's
        // rights. The saved id 0 is what permits this call.
        EXPECT_EQ(::setresuid(0, 0, 0), 0);
        EXPECT_EQ(::setresgid(0, 0, 0), 0);
    }
    // A second object holding the same dropped_ would bring root back while the first still counts
    // on the lesser user.
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

private:
    void drop(const std::string& folder)
    {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        // lchown changes a symbolic link itself, not its target. The iterator does not yield the
        // folder it starts from, so that one follows separately.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(::lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        // The group has to change while the process is still root; after setresuid the right to do
        // so is gone.
        ASSERT_EQ(::setresgid(nobody->pw_gid, nobody->pw_gid, 0), 0);
        // Set between the two calls, so that the destructor restores the group even if setresuid
        // fails.
        dropped_ = true;
        ASSERT_EQ(::setresuid(nobody->pw_uid, nobody->pw_uid, 0), 0);
    }
    bool dropped_ = false;
};

TEST_F(StartAppTest, AReadOnlyProgramFolderKeepsTheLocalStoreInTheUsersDataFolder)
{
    makeSystemStore();
    // The global store and the job file must exist already: they cannot be created in a read-only
    // folder. The installer's own start in the folder while it was writable made them.
    run([&] { StartAPP("INIT"); });
    ASSERT_TRUE(fs::exists(program + "yarven.G"));
    ASSERT_TRUE(fs::exists(program + "yarven.J"));
    // Without write permission no file can be created in the folder, while read and execute still
    // let the existing stores be reached.
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // Leads the user's data folder into the test's folder, so the real one is not written to.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root + "data"));
    {
        // The inner block brings root back before the permissions and the environment are restored
        // below.
        const UnprivilegedUser user(root);
        // access judges by the real user id, not the effective one, so this also proves that drop
        // changed the real id.
        ASSERT_NE(::access(program.c_str(), W_OK), 0);
        run([&] {
            StartAPP("INIT");
            // Built by userDataFolder: the variable's value, a separator, the program name
            // "yarven" and a closing separator.
            EXPECT_EQ(localFolder(), root + "data/yarven/");
            EXPECT_EQ(glo::process().PATHTEMP, root + "data/yarven/TEMP/");
        });
    }
    EXPECT_TRUE(finished);
    qputenv("XDG_DATA_HOME", savedData);
    // The folder must be writable again before TearDown removes the files in it.
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(root + "data/yarven/yarven.L"));
}

TEST_F(StartAppTest, AJobFileOfThePreviousLayoutIsConverted)
{
    makeSystemStore();
    const std::string jobFile = program + "yarven.J";
    {
        rt::DataSession session;
        rt::TableCopy old(previousJobLayout(), session);
        ASSERT_EQ(old.create(jobFile, "FMS"), 0);
        // Record 1 names an embedded object in GRFUNC and record 2 names none, so both paths of
        // the conversion are run.
        for (int n : {1, 2}) {
            old.record().clear();
            old.record().setText("ZSQ:GR", "1");
            old.record().setText("ZSQ:PGR", "2");
            old.record().setText("ZSQ:NUM", std::to_string(n));
            old.record().setText("ZSQ:NAME", "задание " + std::to_string(n));
            // 4000 blanks, with the five characters of "BOOK1" written over those from offset
            // 1088, so the length does not change.
            std::string grfunc(4000, ' ');
            if (n == 1)
                grfunc.replace(1088, 5, "BOOK1");
            old.record().setText("ZSQ:GRFUNC", grfunc);
            old.record().setText("ZSQ:FIELDS", "строки " + std::to_string(n));
            ASSERT_EQ(old.add(), 0);
        }
        old.close();
        rt::TableCopy objects(libraryTable(ZOBJ), session);
        ASSERT_EQ(objects.create(jobFile, "ZOBJ"), 0);
        objects.record().clear();
        objects.record().setText("ZOBJ:NAME", "BOOK1");
        ASSERT_EQ(objects.add(), 0);
        // The length is given because of the zero byte inside: 3 + 1 + 5 = 9 bytes. Without it the
        // string would end after "xls".
        ASSERT_EQ(writeBlob(objects, 1, std::string("xls\0bytes", 9)), 0);
        objects.close();
    }
    run([&] {
        StartAPP("INIT");
        rt::TableCopy jobs(libraryTable(ZSQL), data::threadSession());
        ASSERT_EQ(jobs.open(jobFile, "FMS"), 0);
        jobs.setStart(0);
        ASSERT_EQ(jobs.next(), 0);
        EXPECT_EQ(fieldText(jobs, "ZSQ:NAME"), "задание 1");
        EXPECT_EQ(fieldText(jobs, "ZSQ:FIELDS"), "строки 1");
        // The test set neither COUNT nor ID in the old records, so these values come from the
        // conversion.
        EXPECT_EQ(fieldNumber(jobs, "ZSQ:COUNT"), 1);
        EXPECT_EQ(fieldText(jobs, "ZSQ:ID").size(), 32u);
        // Where the object's name stood there is now the size of its data, 9 bytes, and the data
        // itself is in blob 2 of the job record.
        EXPECT_EQ(std::string(rt::clip(rt::charSlice(fieldText(jobs, "ZSQ:GRFUNC"), 1088, 20))), "9");
        std::string blob;
        EXPECT_EQ(readBlob(jobs, 2, blob), 0);
        EXPECT_EQ(blob, std::string("xls\0bytes", 9));
        ASSERT_EQ(jobs.next(), 0);
        EXPECT_EQ(fieldText(jobs, "ZSQ:GRFUNC"), "");
        EXPECT_EQ(readBlob(jobs, 2, blob), 0);
        EXPECT_EQ(blob, "");
        // A further record would mean that the conversion had added or doubled one.
        EXPECT_NE(jobs.next(), 0);
        jobs.close();
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(fs::exists(jobFile + "o"));
}

TEST_F(StartAppTest, NoConversionWithoutItsBackup)
{
    makeSystemStore();
    const std::string jobFile = program + "yarven.J";
    {
        rt::DataSession session;
        rt::TableCopy old(previousJobLayout(), session);
        ASSERT_EQ(old.create(jobFile, "FMS"), 0);
        old.record().clear();
        old.record().setText("ZSQ:NAME", "старое");
        ASSERT_EQ(old.add(), 0);
        old.close();
    }
    // A folder where the backup copy should go: the copy cannot be written.
    fs::create_directories(jobFile + "o");
    rt::DataError detail;
    // The test makes the same failing backup itself to learn the error code and file text, so the
    // expected message need not spell out text that depends on the system.
    const int error = rt::backupDataFile(jobFile, jobFile + "o", &detail);
    ASSERT_NE(error, 0);
    driver.expectMessage("Ошибка ! " + rt::dataErrorText(error) + " " + detail.fileError, "OK",
                         "Конвертор JOB");
    // The failed conversion does not stop the start: setJobTables gets no result from
    // ConvertJobFile and goes on.
    run([&] { StartAPP("INIT"); });
    EXPECT_TRUE(finished);
    // The job table keeps its old layout and its record.
    rt::DataSession session;
    // Opened with the previous layout's description, which would no longer fit a converted table.
    rt::TableCopy old(previousJobLayout(), session);
    ASSERT_EQ(old.open(jobFile, "FMS"), 0);
    EXPECT_EQ(old.count().value(), 1);
    old.close();
}

TEST(WorkFunctions, AnswerAboutProgramAndFiles)
{
    setProgramLocation("/opt/x", "prog");
    EXPECT_EQ(Work("APP"), "prog");
    EXPECT_EQ(Work("apppath"), "/opt/x/");
    // The location is process-wide, so it is reset as soon as it has been read.
    setProgramLocation({}, {});
    const std::string tmp = fs::temp_directory_path().string();
    // EXIST answers with the name it was given, or '' when nothing is there; InitSystemFiles
    // relies on that by testing for an empty answer.
    EXPECT_EQ(Work("EXIST", tmp), tmp);
    EXPECT_EQ(Work("EXIST", tmp + "/no-such-file-here"), "");
    EXPECT_EQ(Work("TYPEDISK", tmp), "3");
    // "0" is neither "2" nor "3", so for such a folder the start-up would place the local store in
    // the user's data folder.
    EXPECT_EQ(Work("TYPEDISK", tmp + "/no-such-folder"), "0");
    EXPECT_EQ(Work("OTHER"), "");
}

} // namespace
} // namespace lib

namespace {

// pairs is a list of label and patterns separated by "|", with ";" between the patterns of one
// label; qt is the filter text expected from it.
struct FilterCase {
    const char* pairs;
    const char* qt;
};

class DialogFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(DialogFilters, BecomeQtFilters)
{
    EXPECT_EQ(rt::dialogFilter(GetParam().pairs), GetParam().qt);
}

// Shows the rules by example: a lone pattern gets no label, "*.*" becomes "*", filters are joined
// by ";;", blanks around the parts are dropped, and a label with no pattern, as in "Пусто|", takes
// "*". "app.j|*.j" is the filter that NEWFM uses.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DialogFilters,
    ::testing::Values(FilterCase{"*.*", "*"}, FilterCase{"", "*"}, FilterCase{"app.j|*.j", "app.j (*.j)"},
                      FilterCase{"Все|*.*", "Все (*)"},
                      FilterCase{"Тексты|*.txt;*.log|Все|*.*", "Тексты (*.txt *.log);;Все (*)"},
                      FilterCase{" Таблицы | *.xls |Пусто|", "Таблицы (*.xls);;Пусто (*)"}));

} // namespace
