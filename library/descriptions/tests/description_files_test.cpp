// Stored names of description files against a folder of the test's own: inside or outside by their
// paths, capitals and "\" between folders, read back with either separator and any letter case.
#include "library/descriptions/description_files.h"

#include "library/globals/program_control.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class DescriptionFiles : public ::testing::Test {
protected:
    // Each test gets its own tree, so the letter case of the names on disk is known exactly:
    // "Descr", "Sub" and "Doc1.pdf" are mixed case, while the stored names under test are in
    // capitals.
    void SetUp() override
    {
        root = temp.path().toStdString();
        // "DescrOther" begins with the text "Descr" but is a sibling folder. A check that compared
        // text prefixes would take its files as inside, and the test below would catch that.
        for (const char* dir : {"/Descr/Sub", "/DescrOther"})
            QDir().mkpath(QString::fromStdString(root + dir));
        // Empty files are enough, because names and paths are checked here and never contents.
        for (const char* file : {"/Descr/Sub/Doc1.pdf", "/Descr/Top.Doc.txt", "/DescrOther/Doc2.pdf"})
            QFile(QString::fromStdString(root + file)).open(QIODevice::WriteOnly);
    }
    // Deletes the whole tree when the fixture is destroyed, so paths built from root are good only
    // during one test.
    QTemporaryDir temp;
    std::string root;
};

// One call of storedDescriptionName: folder and file are both given relative to root, and name
// labels the case in a failure message.
struct StoredCase {
    const char* name;
    const char* folder;
    const char* file;
    const char* stored; // nullptr: not inside
};

TEST_F(DescriptionFiles, StoredNamesOfFilesInsideTheFolderOnly)
{
    const StoredCase cases[] = {
        {"SubfolderInCapitals", "/Descr/", "/Descr/Sub/Doc1.pdf", "SUB\\DOC1.PDF"},
        {"SettingInOtherCase", "/DESCR", "/Descr/Sub/Doc1.pdf", "SUB\\DOC1.PDF"},
        {"BackslashedSetting", "\\Descr\\", "/Descr/Top.Doc.txt", "TOP.DOC.TXT"},
        {"ANeighbourWithTheSamePrefix", "/Descr/", "/DescrOther/Doc2.pdf", nullptr},
        {"ThroughDotDot", "/Descr/", "/Descr/Sub/../../DescrOther/Doc2.pdf", nullptr},
        {"Missing", "/Descr/", "/Descr/None.pdf", nullptr},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = c.folder;
        // The backslashed case becomes root + "/Descr/" before the call. The others are joined to
        // root as written, so "/DESCR" reaches the function in capitals although the disk has
        // "Descr".
        if (folder.front() == '\\')
            folder = QString::fromStdString(root + folder).replace('\\', '/').toStdString();
        else
            folder = root + folder;
        const auto stored = lib::storedDescriptionName(folder, root + c.file);
        if (c.stored)
            EXPECT_EQ(stored, std::optional<std::string>(c.stored));
        else
            EXPECT_EQ(stored, std::nullopt);
    }
}

TEST_F(DescriptionFiles, StoredNamesAreReadWithEitherSeparatorAndAnyCase)
{
    EXPECT_EQ(lib::descriptionPath(root + "/DESCR/", "SUB\\DOC1.PDF"), root + "/Descr/Sub/Doc1.pdf");
    EXPECT_EQ(lib::descriptionPath(root + "/descr", "sub/doc1.pdf"), root + "/Descr/Sub/Doc1.pdf");
    // Neither "NEW" nor "X.PDF" exists under the folder, so both parts keep their spelling and
    // only the separator changes.
    EXPECT_EQ(lib::descriptionPath(root + "/Descr/", "NEW\\X.PDF"), root + "/Descr/NEW/X.PDF");
    EXPECT_EQ(lib::descriptionKind("SUB\\DOC1.PDF"), "pdf");
    // Split at the dots this is "TOP", "DOC", "TXT". The second element counts, so the answer is
    // "doc" and not the extension "txt".
    EXPECT_EQ(lib::descriptionKind("TOP.DOC.TXT"), "doc");
    EXPECT_EQ(lib::descriptionKind("README"), "");
}

// Documents under the folder, a browser stand-in and an opener stand-in that each write the
// arguments they get, one a line, into a file of their own.
class DescriptionOpening : public DescriptionFiles {
protected:
    void SetUp() override
    {
        // The base set-up must run first: it fills root and creates Descr/Sub, which the files and
        // scripts below are written into.
        DescriptionFiles::SetUp();
        // "Page.htm" is the one name here in mixed case. Asked for as "PAGE.HTM", it shows that
        // the program is given the name as the disk spells it.
        for (const char* file :
             {"NODOT", "A.DOC", "RUN.EXE", "Page.htm", "PIC.BMP", "PIC.PCX", "DOC.PDF", "DATA.XYZ", "A.B.HTM",
              "SCHEME.REV.PDF", "P1.JPG", "P2.JPEG", "INDEX.HTML", "NOTE.RTF"})
            QFile(QString::fromStdString(root + "/Descr/Sub/" + file)).open(QIODevice::WriteOnly);
        browser = recorder("browser");
        glo::setDocumentOpener(recorder("opener"));
    }
    // The opener is set outside the fixture. Without this reset it would still point at a script
    // in a folder that is deleted with the fixture.
    void TearDown() override { glo::setDocumentOpener({}); }

    // Writes an executable script and returns its path. The script prints its arguments to
    // "<name>.txt.part" and then renames that to "<name>.txt", so a reader that sees the final
    // name finds the complete list.
    std::string recorder(const std::string& name)
    {
        const QString script = QString::fromStdString(root + "/" + name + ".sh");
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\n"
                               "mv '%1.part' '%1'\n")
                    .arg(QString::fromStdString(root + "/" + name + ".txt"))
                    .toUtf8());
        // The script must be flushed and closed before it is started: Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script.toStdString();
    }

    // The arguments the stand-in got; empty when it did not run within a few seconds.
    std::string recorded(const std::string& name, int waitMs)
    {
        const QString file = QString::fromStdString(root + "/" + name + ".txt");
        QElapsedTimer timer;
        timer.start();
        // The programs run on their own, so the result is polled every 20 ms and taken as soon as
        // the file appears, not after the full wait.
        while (!QFileInfo::exists(file) && timer.elapsed() < waitMs)
            QThread::msleep(20);
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const std::string text = f.readAll().toStdString();
        // Removing the record lets the next case start clean; otherwise the arguments of an
        // earlier case would be read again.
        f.remove();
        return text;
    }

    std::string browser;
};

// One stored name with the label, the picture flag and the opening result it must give, and the
// file name each recording script must receive.
struct DocumentCase {
    const char* stored;
    const char* label;
    bool picture;
    lib::DescriptionOpening opening;
    const char* browserGot; // the browser's arguments after its own option, "" none
    const char* openerGot;
};

TEST_F(DescriptionOpening, DocumentsShowTheirKindAndOpenWithoutRunningPrograms)
{
    using O = lib::DescriptionOpening;
    // Expected paths use the spelling on disk, though the calls below pass the folder as "/DESCR".
    const std::string sub = root + "/Descr/Sub/";
    const DocumentCase cases[] = {
        {"SUB\\NODOT", "", false, O::Nothing, "", ""},
        {"SUB\\A.DOC", "WORD - документ", false, O::Opener, "", "A.DOC"},
        {"SUB\\RUN.EXE", "Выполнимая программа", false, O::Nothing, "", ""},
        {"SUB\\PAGE.HTM", "HTML - документ", false, O::Browser, "Page.htm", ""},
        {"SUB\\PIC.BMP", "", true, O::Opener, "", "PIC.BMP"},
        {"SUB\\PIC.PCX", "", true, O::Opener, "", "PIC.PCX"},
        {"SUB\\DOC.PDF", "PDF - документ", false, O::Opener, "", "DOC.PDF"},
        {"SUB\\DATA.XYZ", "XYZ - документ", false, O::Opener, "", "DATA.XYZ"},
        // The kind is the name's second part: "b", "rev", not the last extension.
        {"SUB\\A.B.HTM", "B - документ", false, O::Opener, "", "A.B.HTM"},
        {"SUB\\SCHEME.REV.PDF", "REV - документ", false, O::Opener, "", "SCHEME.REV.PDF"},
        {"SUB\\P1.JPG", "", true, O::Opener, "", "P1.JPG"},
        {"SUB\\P2.JPEG", "JPEG - документ", false, O::Opener, "", "P2.JPEG"},
        {"SUB\\INDEX.HTML", "HTML - документ", false, O::Browser, "INDEX.HTML", ""},
        {"SUB\\NOTE.RTF", "RTF - документ", false, O::Opener, "", "NOTE.RTF"},
        {"..\\DescrOther\\DOC2.PDF", "", false, O::Refused, "", ""},
        {"SUB\\..\\..\\DescrOther\\DOC2.PDF", "", false, O::Refused, "", ""},
        {"/etc/hostname.txt", "Текст - документ", false, O::Refused, "", ""},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.stored);
        // The label comes from the name alone, so refused names have one too: "/etc/hostname.txt"
        // still reads as a text document. "..\DescrOther\DOC2.PDF" has nothing between its first
        // two dots, so its kind is blank and its label empty.
        const lib::DescriptionLabel label = lib::DescriptionKindLabel(c.stored);
        EXPECT_EQ(label.text, c.label);
        EXPECT_EQ(label.picture, c.picture);
        EXPECT_EQ(lib::ShowDescriptionFile(root + "/DESCR", c.stored, browser + " --new-window"), c.opening);
        // The option split from the browser setting arrives as a line of its own before the path.
        // For "SUB\PAGE.HTM" that is "--new-window", then root + "/Descr/Sub/Page.htm".
        const std::string b = *c.browserGot ? "--new-window\n" + sub + c.browserGot + "\n" : "";
        const std::string o = *c.openerGot ? sub + c.openerGot + "\n" : "";
        // That a program did not run can only be shown by waiting, so those cases wait 300 ms; an
        // expected run gets up to 10 seconds.
        EXPECT_EQ(recorded("browser", b.empty() ? 300 : 10000), b);
        EXPECT_EQ(recorded("opener", o.empty() ? 300 : 10000), o);
    }
}

TEST_F(DescriptionOpening, WithoutABrowserSettingAPageGoesToTheOpener)
{
    // A setting of blanks counts as no browser, so the page takes the same way as other documents.
    EXPECT_EQ(lib::ShowDescriptionFile(root + "/Descr", "SUB\\PAGE.HTM", "  "),
              lib::DescriptionOpening::Opener);
    EXPECT_EQ(recorded("opener", 10000), root + "/Descr/Sub/Page.htm\n");
    // With no folder setting the name is refused, even though a browser is given.
    EXPECT_EQ(lib::ShowDescriptionFile("", "SUB\\PAGE.HTM", browser), lib::DescriptionOpening::Refused);
}

} // namespace
