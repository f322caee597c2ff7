// Shared pieces of the list tests: a temporary folder, a small dictionary table written into a data
// file, and a record bound for filter expressions.
#pragma once

#include "library/browse/view_browse.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace browsetest {

struct TempFolder {
    TempFolder()
    {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("yarven-browse-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(path);
        rt::setDataWorkFolder(path.string());
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// The event loop of a test's list window: the list opens once the window has opened (as the form
// class's layout event makes it), and the button close ends the loop.
inline void runBrowse(rt::Window& w, lib::ViewBrowse& b, int close)
{
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::OpenWindow)
            w.post(rt::event::AfterResize);
        b.TakeEvent(ev);
        if (ev.number == rt::event::Accepted && ev.control == close)
            w.close();
    }
}

// T: codes "K00001".., names "Имя 1".., groups i % 10.
enum Field { KOD = 0, NAME = 1, GRP = 2 };
enum Key { KKOD = 0, KGRP = 1 };

inline rt::TableDescription dictionary()
{
    rt::TableDescription d;
    d.label = d.nameInFile = d.prefix = "T";
    d.fields = {{"T:KOD", rt::FieldType::String, 8, 0},
                {"T:NAME", rt::FieldType::String, 40, 0},
                {"T:GRP", rt::FieldType::Long, 0, 0}};
    d.keys = {{"T:KKOD", true, true, true, false, {{KOD, false}}},
              {"T:KGRP", false, false, false, false, {{GRP, false}, {KOD, false}}}};
    return d;
}

inline std::string code(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%05d", i);
    return b;
}

// Writes rows 1..n (group of row i: group(i)).
template <class Group> void fill(const rt::TableDescription& d, const std::string& path, int n, Group group)
{
    rt::DataSession s;
    rt::TableCopy t(d, s);
    t.create(path);
    rt::DataTransaction tx(s, {&t}, 5);
    for (int i = 1; i <= n; ++i) {
        t.record().clear();
        t.record().setText(KOD, code(i));
        t.record().setText(NAME, "Имя " + std::to_string(i));
        t.record().setInteger(GRP, group(i));
        t.add();
    }
    tx.commit();
    t.close();
}

// Binds the record's fields for expressions under the prefix, until the handle is dropped. (Kept
// out of this header: the evaluator's names must not meet the thread runtime's in one source.)
std::shared_ptr<void> bindRecord(rt::Record& record, const std::string& prefix);

} // namespace browsetest
