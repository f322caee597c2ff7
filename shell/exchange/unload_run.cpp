#include "shell/exchange/unload_run.h"

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "data/application_tables.h"
#include "data/tables/AA151.h"
#include "data/tables/AA152.h"
#include "data/tables/AA153.h"
#include "data/tables/AA155.h"
#include "data/tables/AA156.h"
#include "data/tables/AA17.h"
#include "data/tables/AA17VD.h"
#include "data/tables/AA18.h"
#include "runtime/data/data_maintenance.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/collation.h"
#include "runtime/values/text.h"
#include "shell/exchange/data_file_copy.h"
#include "shell/exchange/unload_match.h"

namespace fs = std::filesystem;

namespace shell {

bool keptInPeriod(long start, long end, const DayPeriod& period)
{
    return start <= period.last && (end == 0 || end >= period.first);
}

bool closedInPeriod(long end, const DayPeriod& period)
{
    return end >= period.first && end <= period.last;
}

const std::vector<std::string>& wholeHospitalTables()
{
    static const std::vector<std::string> labels = {
        "AA1",  "AA1OKV", "AA1L",  "AA1LV", "AA1LP", "AA1V",  "AA1OR", "AA10",  "AA11",  "AA12", "AA15",
        "AA15S", "AA15V", "AA150", "AA13",  "AA131", "AA132", "AA133", "AA134", "AA16",  "AA3",  "AA31"};
    return labels;
}

namespace {

constexpr const char* HospitalFile = "LPU_MT.TPS";
constexpr const char* VersionTable = "VERSIA";
// The archive's dated records are first unloaded here, inside the target folder, then added to the
// archive's tables by their keys; the file is removed afterwards.
constexpr const char* StagingFile = "UNLOAD.TMP";
constexpr int WriteTimeout = 1;
// A parent has few children: each positioning on a link reads that many rows at first.
constexpr int ChildReadAhead = 4;

// A child table of a dated table: its records whose link field equals the parent's link.
struct Child {
    data::TableHandle table;
    int key;  // the link key, the link field first; also the key the archive matches by
    int link; // the link field
};

// A dated table and how its records belong to a period.
struct Dated {
    data::TableHandle table;
    int start, end; // fields holding day numbers
    int order;      // the key it is read in; also the key the archive matches by
    int link = -1;  // the field its children are linked by
    int linkKey = -1; // the parent's key on the link field
    std::vector<Child> children;
};

const std::vector<Dated>& datedTables()
{
    static const std::vector<Dated> tables = {
        {AA151::table, AA151::DN.index, AA151::DK.index, AA151::KIDMTPP.index, AA151::ID.index, AA151::KID.index,
         {{AA152::table, AA152::KID.index, AA152::ID.index}, {AA153::table, AA153::KID.index, AA153::ID.index}}},
        {AA155::table, AA155::DP.index, AA155::ID.index, AA155::KIDMTMO.index, -1, -1, {}},
        {AA156::table, AA156::DT.index, AA156::DK.index, AA156::KMDT.index, -1, -1, {}},
        {AA17::table, AA17::DN.index, AA17::DK.index, AA17::KOKPOPP.index, AA17::IDD.index, AA17::KIDD.index,
         {{AA17VD::table, AA17VD::KIDDKOD.index, AA17VD::IDD.index}, {AA18::table, AA18::KIDD.index, AA18::IDD.index}}},
    };
    return tables;
}

// The tables copied whole: the hospital tables and the version.
std::vector<std::string> wholeTables()
{
    std::vector<std::string> labels = wholeHospitalTables();
    labels.push_back(VersionTable);
    return labels;
}

std::vector<data::TableHandle> datedTableList()
{
    std::vector<data::TableHandle> list;
    for (const Dated& d : datedTables()) {
        list.push_back(d.table);
        for (const Child& c : d.children)
            list.push_back(c.table);
    }
    return list;
}

const std::string& labelOf(data::TableHandle table)
{
    return data::tableOf(table).label;
}

// The table's name inside its data file, in the working base and in the target alike.
std::string inFile(const rt::TableDescription& d)
{
    return d.nameInFile.empty() ? d.label : d.nameInFile;
}

std::string because(int error, const rt::DataError& detail)
{
    std::string text = rt::dataErrorText(error);
    if (!detail.fileError.empty())
        text += " (" + detail.fileError + ")";
    return text;
}

bool isMissing(int error)
{
    return error == rt::DataErr::FileNotFound;
}

// A record that leaves the working base: where it stands, and what the archive received, so that a
// record changed meanwhile by another station stays where it is.
struct Moving {
    std::string position;
    rt::Record record;
};

class Unload {
public:
    explicit Unload(const UnloadJob& job)
        : job_(job), baseFile_(job.dataFolder + HospitalFile), targetFile_(job.target + HospitalFile),
          stagingFile_(job.target + StagingFile)
    {
    }

    UnloadOutcome run()
    {
        if (copyWholeFiles() && prepareTarget() && copyWholeTables() && unloadDatedTables() && addToArchive())
            removeMoved();
        if (job_.archive) {
            std::error_code ec;
            fs::remove(stagingFile_, ec);
        }
        return std::move(outcome_);
    }

private:
    bool fail(std::string text)
    {
        if (outcome_.failure.empty())
            outcome_.failure = std::move(text);
        return false;
    }
    bool tableFailed(const std::string& what, const std::string& label, const std::string& file, int error,
                     const rt::DataError& detail)
    {
        return fail(what + " " + label + " (" + file + "): " + because(error, detail));
    }
    void show(const std::string& name)
    {
        if (job_.showing)
            job_.showing(name);
    }

    bool copyWholeFiles()
    {
        for (const char* name : {"REG_MT.TPS", "INV_MT.TPS"}) {
            show(name);
            const std::string source = job_.dataFolder + name;
            std::error_code ec;
            if (!fs::exists(source, ec))
                return fail("Файл " + source + " не найден.");
            std::string reason;
            if (copyDataFile(source, job_.target + name, &reason) != 0)
                return fail("Файл " + source + " не скопирован: " + reason);
        }
        return true;
    }

    // The whole tables (and, for a period unload, the dated ones) are made empty in the target's
    // hospital file; the archive's dated tables are kept and made when missing.
    bool prepareTarget()
    {
        std::vector<std::string> replaced;
        std::vector<rt::TableInFile> made;
        for (const std::string& label : wholeTables()) {
            const rt::TableDescription& d = *data::tableByLabel(label);
            replaced.push_back(inFile(d));
            made.push_back({&d, inFile(d)});
        }
        for (const data::TableHandle t : datedTableList()) {
            const rt::TableDescription& d = data::tableOf(t);
            if (!job_.archive)
                replaced.push_back(inFile(d));
            made.push_back({&d, inFile(d)});
        }
        std::error_code ec;
        rt::DataError detail;
        if (fs::exists(targetFile_, ec)) {
            if (const int e = rt::dropDataTables(targetFile_, replaced, &detail))
                return fail("Файл " + targetFile_ + " не подготовлен: " + because(e, detail));
        }
        rt::DataSession session;
        if (const int e = rt::createTables(session, targetFile_, made))
            return fail("Файл " + targetFile_ + " не подготовлен: " + because(e, session.lastError()));
        if (job_.archive) {
            fs::remove(stagingFile_, ec);
            std::vector<rt::TableInFile> staged;
            for (const data::TableHandle t : datedTableList())
                staged.push_back({&data::tableOf(t), inFile(data::tableOf(t))});
            if (const int e = rt::createTables(session, stagingFile_, staged))
                return fail("Файл " + stagingFile_ + " не подготовлен: " + because(e, session.lastError()));
        }
        return true;
    }

    // Opens the working base's table for reading: false when it failed, missing true when the base
    // does not hold it (an empty table for the unload).
    bool openBase(rt::TableCopy& copy, bool& missing)
    {
        missing = false;
        const int e = copy.openExisting(baseFile_, inFile(copy.description()), rt::OpenMode::Exclusive);
        if (e == 0)
            return true;
        if (isMissing(e)) {
            missing = true;
            return true;
        }
        return tableFailed("Не открыта таблица", copy.description().label, baseFile_, e, copy.lastError());
    }
    // Opens a table of the target (or the staging file), which prepareTarget made.
    bool openTarget(rt::TableCopy& copy, const std::string& path)
    {
        const int e = copy.openExisting(path, inFile(copy.description()));
        return e == 0 || tableFailed("Не открыта таблица", copy.description().label, path, e, copy.lastError());
    }

    bool copyWholeTables()
    {
        for (const std::string& label : wholeTables()) {
            show(label);
            const rt::TableDescription& d = *data::tableByLabel(label);
            rt::DataSession baseSession, targetSession;
            rt::TableCopy from(d, baseSession), to(d, targetSession);
            bool missing = false;
            if (!openBase(from, missing))
                return false;
            if (missing)
                continue;
            if (!openTarget(to, targetFile_))
                return false;
            rt::DataTransaction transaction(targetSession, {&to}, WriteTimeout);
            if (transaction.error())
                return tableFailed("Не записана таблица", label, targetFile_, transaction.error(),
                                   targetSession.lastError());
            std::int64_t& count = outcome_.copied[label];
            from.setStart();
            int e = 0;
            while ((e = from.next()) == 0) {
                to.record() = from.record();
                if ((e = to.add()) != 0)
                    return tableFailed("Не записана таблица", label, targetFile_, e, to.lastError());
                ++count;
            }
            if (e != rt::DataErr::RecordNotAvailable)
                return tableFailed("Не прочитана таблица", label, baseFile_, e, from.lastError());
            if ((e = transaction.commit()) != 0)
                return tableFailed("Не записана таблица", label, targetFile_, e, targetSession.lastError());
        }
        return true;
    }

    bool unloadDatedTables()
    {
        for (const Dated& d : datedTables())
            if (!unloadDated(d))
                return false;
        return true;
    }

    // The kept records of one dated table with their children, read in the table's key order in one
    // transaction of the working base, written in one transaction of the target.
    bool unloadDated(const Dated& d)
    {
        const std::string writtenTo = job_.archive ? stagingFile_ : targetFile_;
        rt::DataSession baseSession, targetSession;
        const std::string label = labelOf(d.table);
        show(label);
        rt::TableCopy parent(data::tableOf(d.table), baseSession), parentOut(data::tableOf(d.table), targetSession);
        // The base's copy on the link key counts the parents that share a link.
        rt::TableCopy sharing(data::tableOf(d.table), baseSession);
        std::vector<std::unique_ptr<rt::TableCopy>> children, childrenOut;
        std::vector<bool> childMissing;
        bool missing = false;
        if (!openBase(parent, missing))
            return false;
        if (missing)
            return true;
        if (d.link >= 0 && job_.archive && !openBase(sharing, missing))
            return false;
        std::vector<rt::TableCopy*> written = {&parentOut};
        for (const Child& c : d.children) {
            const rt::TableDescription& cd = data::tableOf(c.table);
            children.push_back(std::make_unique<rt::TableCopy>(cd, baseSession));
            childrenOut.push_back(std::make_unique<rt::TableCopy>(cd, targetSession));
            bool gone = false;
            if (!openBase(*children.back(), gone) || !openTarget(*childrenOut.back(), writtenTo))
                return false;
            children.back()->setReadAhead(ChildReadAhead);
            childMissing.push_back(gone);
            written.push_back(childrenOut.back().get());
        }
        if (!openTarget(parentOut, writtenTo))
            return false;

        rt::DataTransaction reading(baseSession, {&parent}, WriteTimeout);
        if (reading.error())
            return tableFailed("Не прочитана таблица", label, baseFile_, reading.error(), baseSession.lastError());
        rt::DataTransaction writing(targetSession, written, WriteTimeout);
        if (writing.error())
            return tableFailed("Не записана таблица", label, writtenTo, writing.error(), targetSession.lastError());

        // Links whose children were written already: parents may share a link.
        std::set<std::string> linked;
        std::vector<std::string> closedLinks;
        int e = 0;
        parent.setStart(d.order);
        while ((e = parent.next()) == 0) {
            const rt::Record& r = parent.record();
            const long start = long(r.integer(d.start));
            const long end = long(r.integer(d.end));
            if (!keptInPeriod(start, end, job_.period))
                continue;
            parentOut.record() = r;
            if ((e = parentOut.add()) != 0)
                return tableFailed("Не записана таблица", label, writtenTo, e, parentOut.lastError());
            ++outcome_.copied[label];
            const bool closed = job_.archive && closedInPeriod(end, job_.period);
            if (closed)
                moving_[label].push_back({parent.position(-1), r});
            if (d.link < 0)
                continue;
            const std::string link(rt::clip(r.text(d.link)));
            if (link.empty())
                continue; // a blank link links no children
            if (closed)
                closedLinks.push_back(link);
            if (!linked.insert(rt::upperText(link)).second)
                continue;
            for (std::size_t i = 0; i < d.children.size(); ++i) {
                if (childMissing[i])
                    continue;
                if (!copyChildren(d.children[i], link, *children[i], *childrenOut[i], writtenTo))
                    return false;
            }
        }
        if (e != rt::DataErr::RecordNotAvailable)
            return tableFailed("Не прочитана таблица", label, baseFile_, e, parent.lastError());
        if ((e = writing.commit()) != 0)
            return tableFailed("Не записана таблица", label, writtenTo, e, targetSession.lastError());
        for (const std::string& link : closedLinks)
            if (!markChildrenMoving(d, link, sharing, children, childMissing))
                return false;
        return true;
    }

    // Positions the child's copy at the first record of its link key with the link.
    static int startAtLink(rt::TableCopy& child, int key, int linkField, const std::string& link)
    {
        rt::Record& r = child.record();
        r.clear();
        const rt::KeyDescription& k = child.description().keys[std::size_t(key)];
        for (std::size_t i = 1; i < k.components.size(); ++i)
            r.setLowest(k.components[i].field);
        r.setText(linkField, link);
        return child.setAtBuffer(key);
    }
    static bool sameLink(const rt::TableCopy& child, int linkField, const std::string& link)
    {
        return rt::compareText(rt::clip(child.record().text(linkField)), link, rt::Case::Insensitive) == 0;
    }

    bool copyChildren(const Child& c, const std::string& link, rt::TableCopy& from, rt::TableCopy& to,
                      const std::string& writtenTo)
    {
        const std::string& label = labelOf(c.table);
        int e = startAtLink(from, c.key, c.link, link);
        while (e == 0 && (e = from.next()) == 0 && sameLink(from, c.link, link)) {
            to.record() = from.record();
            if ((e = to.add()) != 0)
                return tableFailed("Не записана таблица", label, writtenTo, e, to.lastError());
            ++outcome_.copied[label];
        }
        if (e != 0 && e != rt::DataErr::RecordNotAvailable)
            return tableFailed("Не прочитана таблица", label, baseFile_, e, from.lastError());
        return true;
    }

    // The children of a closed parent leave the working base with it, unless a parent that stays
    // shares their link.
    bool markChildrenMoving(const Dated& d, const std::string& link, rt::TableCopy& sharing,
                            std::vector<std::unique_ptr<rt::TableCopy>>& children,
                            const std::vector<bool>& childMissing)
    {
        const std::string label = labelOf(d.table);
        std::int64_t parents = 0, leaving = 0;
        int e = startAtLink(sharing, d.linkKey, d.link, link);
        while (e == 0 && (e = sharing.next()) == 0 && sameLink(sharing, d.link, link)) {
            ++parents;
            if (closedInPeriod(long(sharing.record().integer(d.end)), job_.period) &&
                keptInPeriod(long(sharing.record().integer(d.start)), long(sharing.record().integer(d.end)),
                             job_.period))
                ++leaving;
        }
        if (e != 0 && e != rt::DataErr::RecordNotAvailable)
            return tableFailed("Не прочитана таблица", label, baseFile_, e, sharing.lastError());
        if (parents != leaving || !marked_.insert(label + "\n" + rt::upperText(link)).second)
            return true;
        for (std::size_t i = 0; i < d.children.size(); ++i) {
            if (childMissing[i])
                continue;
            const Child& c = d.children[i];
            rt::TableCopy& child = *children[i];
            e = startAtLink(child, c.key, c.link, link);
            while (e == 0 && (e = child.next()) == 0 && sameLink(child, c.link, link))
                moving_[labelOf(c.table)].push_back({child.position(-1), child.record()});
            if (e != 0 && e != rt::DataErr::RecordNotAvailable)
                return tableFailed("Не прочитана таблица", labelOf(c.table), baseFile_, e, child.lastError());
        }
        return true;
    }

    // The archive's dated tables take the unloaded records, matched by their keys, in one
    // transaction of the archive's hospital file.
    bool addToArchive()
    {
        if (!job_.archive)
            return true;
        std::vector<std::pair<data::TableHandle, int>> tables;
        for (const Dated& d : datedTables()) {
            tables.push_back({d.table, d.order});
            for (const Child& c : d.children)
                tables.push_back({c.table, c.key});
        }
        rt::DataSession stagingSession, targetSession;
        std::vector<std::unique_ptr<rt::TableCopy>> from, to;
        std::vector<rt::TableCopy*> written;
        for (const auto& [table, key] : tables) {
            const rt::TableDescription& d = data::tableOf(table);
            from.push_back(std::make_unique<rt::TableCopy>(d, stagingSession));
            to.push_back(std::make_unique<rt::TableCopy>(d, targetSession));
            if (!openTarget(*from.back(), stagingFile_) || !openTarget(*to.back(), targetFile_))
                return false;
            written.push_back(to.back().get());
        }
        rt::DataTransaction writing(targetSession, written, WriteTimeout);
        if (writing.error())
            return tableFailed("Не записана таблица", "", targetFile_, writing.error(), targetSession.lastError());
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const std::string& label = labelOf(tables[i].first);
            std::string problem;
            if (!addMatched(*from[i], *to[i], tables[i].second, problem))
                return fail("Не записана таблица " + label + " (" + targetFile_ + "): " + problem);
        }
        if (const int e = writing.commit())
            return tableFailed("Не записана таблица", "", targetFile_, e, targetSession.lastError());
        return true;
    }

    // The moved records leave the working base in one transaction of its hospital file; a record
    // that another station changed since it was read stays.
    void removeMoved()
    {
        if (!job_.archive || moving_.empty())
            return;
        if (job_.betweenArchiveAndDeletion)
            job_.betweenArchiveAndDeletion();
        rt::DataSession session;
        std::vector<std::unique_ptr<rt::TableCopy>> copies;
        std::vector<rt::TableCopy*> tables;
        for (auto& [label, records] : moving_) {
            copies.push_back(std::make_unique<rt::TableCopy>(*data::tableByLabel(label), session));
            if (const int e = copies.back()->openExisting(baseFile_, inFile(copies.back()->description()),
                                                          rt::OpenMode::Exclusive)) {
                tableFailed("Не открыта таблица", label, baseFile_, e, copies.back()->lastError());
                return;
            }
            tables.push_back(copies.back().get());
        }
        rt::DataTransaction deleting(session, tables, WriteTimeout);
        if (deleting.error()) {
            tableFailed("Не удалены записи таблицы", "", baseFile_, deleting.error(), session.lastError());
            return;
        }
        std::size_t n = 0;
        std::map<std::string, std::int64_t> moved;
        for (auto& [label, records] : moving_) {
            rt::TableCopy& copy = *copies[n++];
            for (const Moving& m : records) {
                int e = copy.getAt(m.position);
                if (e == rt::DataErr::RecordNotFound)
                    continue;
                if (e == 0 && !sameRecord(copy.record(), m.record))
                    continue;
                if (e == 0)
                    e = copy.erase();
                if (e) {
                    tableFailed("Не удалены записи таблицы", label, baseFile_, e, copy.lastError());
                    return;
                }
                ++moved[label];
            }
        }
        if (const int e = deleting.commit()) {
            tableFailed("Не удалены записи таблицы", "", baseFile_, e, session.lastError());
            return;
        }
        outcome_.moved = std::move(moved);
    }

    const UnloadJob& job_;
    const std::string baseFile_, targetFile_, stagingFile_;
    UnloadOutcome outcome_;
    std::map<std::string, std::vector<Moving>> moving_;
    std::set<std::string> marked_; // table and link whose children are already moving
};

} // namespace

UnloadOutcome runUnload(const UnloadJob& job)
{
    return Unload(job).run();
}

} // namespace shell
