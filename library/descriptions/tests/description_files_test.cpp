// Stored names of description files against a folder of the test's own: inside or outside by their
// paths, capitals and "\" between folders, read back with either separator and any letter case.
#include "library/descriptions/description_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DescriptionFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = temp.path().toStdString();
        for (const char* dir : {"/Descr/Sub", "/DescrOther"})
            QDir().mkpath(QString::fromStdString(root + dir));
        for (const char* file : {"/Descr/Sub/Doc1.pdf", "/Descr/Top.Doc.txt", "/DescrOther/Doc2.pdf"})
            QFile(QString::fromStdString(root + file)).open(QIODevice::WriteOnly);
    }
    QTemporaryDir temp;
    std::string root;
};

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
    EXPECT_EQ(lib::descriptionPath(root + "/Descr/", "NEW\\X.PDF"), root + "/Descr/NEW/X.PDF");
    EXPECT_EQ(lib::descriptionKind("SUB\\DOC1.PDF"), "pdf");
    EXPECT_EQ(lib::descriptionKind("TOP.DOC.TXT"), "doc");
    EXPECT_EQ(lib::descriptionKind("README"), "");
}

} // namespace
