#include "library/startup/job_conversion.h"

#include "data/directory/thread_tables.h"
#include "library/dialogs/message_function.h"
#include "library/stores/blob_store.h"
#include "library/stores/library_tables.h"
#include "library/stores/settings_store.h"
#include "runtime/data/data_errors.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/physical_name.h"
#include "runtime/data/table_copy.h"
#include "runtime/data/table_description.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <QApplication>
#include <QUuid>

#include <filesystem>

namespace lib {
namespace {

constexpr const char* Caption = "Конвертор JOB";
constexpr std::size_t TemplateAt = 1088, TemplateChars = 20; // the template's name in ZSQ:GRFUNC

// The labels of the fields the current layout added to the previous one.
constexpr std::string_view AddedFields[] = {"ZSQ:COMM", "ZSQ:DATKOR", "ZSQ:COUNT", "ZSQ:LVL", "ZSQ:HID",
                                            "ZSQ:NS",   "ZSQ:VID",    "ZSQ:RQZ",   "ZSQ:ID"};

void showError(int code, const std::string& detail = {})
{
    std::string text = "Ошибка ! " + rt::dataErrorText(code);
    if (!detail.empty())
        text += " " + detail;
    Mes(text, Caption);
}

std::string newId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString();
}

bool isStore(const std::string& path)
{
    const std::string g = rt::splitPhysicalName(globalBase() + ".G").path;
    const std::string s = rt::splitPhysicalName(globalBase() + ".S").path;
    return path == g || path == s;
}

void convert(const std::string& path)
{
    // A backup of the whole job file first; without it the conversion does not start.
    rt::DataError backupError;
    if (int e = rt::backupDataFile(path, path + "o", &backupError)) {
        showError(e, backupError.fileError);
        return;
    }
    rt::DataSession& session = data::threadSession();
    rt::TableCopy old(previousJobLayout(), session);
    if (int e = old.open(path + "o", "FMS", rt::OpenMode::ReadOnly | rt::OpenMode::DenyNone)) {
        showError(e);
        return;
    }
    if (int e = rt::dropDataTables(path, {"FMS"})) {
        old.close();
        showError(e);
        return;
    }
    rt::TableCopy jobs(libraryTable(ZSQL), session);
    rt::TableCopy objects(libraryTable(ZOBJ), session);
    const bool haveObjects =
        objects.open(path + "o", "ZOBJ", rt::OpenMode::ReadOnly | rt::OpenMode::DenyNone) == 0;
    if (int e = jobs.open(path, "FMS", rt::OpenMode::Exclusive)) {
        showError(e);
        return;
    }
    if (QGuiApplication::instance())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // The jobs are written in one transaction: a conversion that cannot start, or whose commit
    // fails, leaves the new job table empty and says so.
    {
        rt::DataTransaction transaction(session, {&jobs}, 1);
        if (transaction.error() != 0)
            showError(transaction.error());
        old.setStart();
        while (transaction.error() == 0 && old.next() == 0) {
            rt::Record& r = jobs.record();
            r.clear();
            for (int f = 0; f < old.record().fieldCount(); ++f)
                r.setText(old.description().fields[std::size_t(f)].label, old.record().text(f));
            setFieldNumber(jobs, "ZSQ:DATKOR", rt::today());
            setFieldNumber(jobs, "ZSQ:COUNT", 1);
            setField(jobs, "ZSQ:ID", newId());
            // The Excel template was an object of the job file; it moves into the job's own blob and
            // its name in the settings becomes its size.
            std::string grfunc = fieldText(jobs, "ZSQ:GRFUNC");
            grfunc = rt::fixedString(grfunc, 4000);
            const std::string templateName(rt::clip(rt::charSlice(grfunc, TemplateAt, TemplateChars)));
            std::string content;
            if (haveObjects && !templateName.empty()) {
                objects.record().clear();
                setField(objects, "ZOBJ:NAME", templateName);
                if (objects.get(0) == 0)
                    readBlob(objects, 1, content);
            }
            const std::string size = content.empty() ? std::string() : std::to_string(content.size());
            grfunc = rt::charSlice(grfunc, 0, TemplateAt) + rt::fixedString(size, TemplateChars) +
                     rt::charSlice(grfunc, TemplateAt + TemplateChars, 4000);
            setField(jobs, "ZSQ:GRFUNC", grfunc);
            if (jobs.add() == 0) {
                eraseBlobs(jobs, jobs.recordId());
                if (!content.empty())
                    writeBlob(jobs, 2, content);
            }
        }
        if (transaction.error() == 0) {
            if (const int e = transaction.commit())
                showError(e, session.lastError().fileError);
        }
    }
    old.close();
    if (objects.isOpen())
        objects.close();
    jobs.close();
    // The objects of a separate job file served only the old templates; a store's objects stay.
    if (!isStore(path))
        rt::dropDataTables(path, {"ZOBJ"});
    if (QGuiApplication::instance())
        QApplication::restoreOverrideCursor();
}

} // namespace

const rt::TableDescription& previousJobLayout()
{
    static const rt::TableDescription d = [] {
        rt::TableDescription t = libraryTable(ZSQL);
        std::erase_if(t.fields, [](const rt::FieldDescription& f) {
            for (std::string_view added : AddedFields)
                if (f.label == added)
                    return true;
            return false;
        });
        return t;
    }();
    return d;
}

void ConvertJobFile()
{
    ConvertJobFile(std::string(rt::clip(libraryTableFileName(ZSQL))));
}

void ConvertJobFile(const std::string& physical)
{
    const rt::PhysicalName name = rt::splitPhysicalName(physical);
    rt::TableCopy jobs(libraryTable(ZSQL), data::threadSession());
    // A job file that is there is only looked at: one in a folder the user may not write (a
    // program folder installed read-only) is used as it is. A missing one is made here.
    const int mode = std::filesystem::exists(name.path) ? rt::OpenMode::ReadOnly | rt::OpenMode::DenyNone
                                                        : rt::OpenMode::Shared;
    const int error = jobs.open(name.path, name.nameInFile, mode);
    if (error == 0) {
        jobs.close();
        return;
    }
    if (error != rt::DataErr::BadLayout) {
        showError(error);
        return;
    }
    convert(name.path);
}

} // namespace lib
