// A hospital's records as the benchmarks over a hospital's data write them into a data file: its
// sub-division, 200 departments and its devices, each device with one status record, one service
// work with one part and two periods of use.
#pragma once

#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/application_tables.h"
#include "runtime/data/data_session.h"
#include "runtime/data/record_buffer.h"
#include "runtime/data/table_copy.h"

namespace bench {

constexpr int HospitalDepartments = 200;

// The tables a hospital's records go into, in the order writeHospital takes them.
inline const char* const HospitalTables[] = {"AA1",   "AA10",  "AA11",  "AA15",
                                             "AA15S", "AA151", "AA152", "AA156"};

// One hospital's records (the prefix is its code and begins the codes of its departments and
// devices), into the tables open in the order of HospitalTables; whether every one was added.
inline bool writeHospital(const std::vector<rt::TableCopy*>& tables, const std::string& prefix, int devices)
{
    const auto at = [](const char* label, const char* field) {
        return data::tableByLabel(label)->fieldIndex(field);
    };
    rt::TableCopy &hospital = *tables[0], &sub = *tables[1], &departments = *tables[2],
                  &devicesT = *tables[3], &status = *tables[4], &works = *tables[5], &parts = *tables[6],
                  &periods = *tables[7];
    hospital.record().clear();
    hospital.record().setText("AA1:ID", prefix);
    int failed = hospital.add() != 0;
    sub.record().clear();
    sub.record().setText("AA10:ID", prefix);
    sub.record().setText("AA10:IDF", prefix + "F");
    failed += sub.add() != 0;
    for (int d = 0; d < HospitalDepartments; ++d) {
        rt::Record& r = departments.record();
        r.clear();
        r.setText("AA11:ID", prefix);
        r.setText("AA11:IDF", prefix + "F");
        r.setText("AA11:IDO", prefix + "O" + std::to_string(d));
        r.setText("AA11:NAME", "Отделение " + std::to_string(d));
        failed += departments.add() != 0;
    }
    for (int i = 0; i < devices; ++i) {
        const std::string id = prefix + "M" + std::to_string(i);
        rt::Record& dev = devicesT.record();
        dev.clear();
        dev.setText("AA15:IDMT", id);
        dev.setText("AA15:IDO", prefix + "O" + std::to_string(i % HospitalDepartments));
        dev.setText("AA15:IDLPU", prefix);
        dev.setText("AA15:NAMEMT", "Аппарат " + std::to_string(i));
        failed += devicesT.add() != 0;
        rt::Record& s = status.record();
        s.clear();
        s.setText("AA15S:IDMT", id);
        s.setInteger(at("AA15S", "AA15S:DT"), 80000 + i % 300);
        failed += status.add() != 0;
        rt::Record& w = works.record();
        w.clear();
        w.setText("AA151:IDMT", id);
        w.setText("AA151:ID", id + "W");
        w.setInteger(at("AA151", "AA151:DN"), 80000 + i % 300);
        failed += works.add() != 0;
        rt::Record& p = parts.record();
        p.clear();
        p.setText("AA152:ID", id + "W");
        p.setText("AA152:NAME", "Деталь");
        failed += parts.add() != 0;
        for (int k = 0; k < 2; ++k) {
            rt::Record& u = periods.record();
            u.clear();
            u.setText("AA156:IDMT", id);
            u.setInteger(at("AA156", "AA156:DT"), 80000 + 100 * k);
            u.setInteger(at("AA156", "AA156:DK"), 80000 + 100 * k + 50);
            failed += periods.add() != 0;
        }
    }
    return failed == 0;
}

// The records of `hospitals` hospitals ("H1", "H2", ...), each with `devices` devices, written into
// the data file at path in one transaction; the file and the tables made where missing, with the
// others of `alsoMade`. Whether they were written.
inline bool writeHospitals(const std::string& path, int devices, int hospitals = 1,
                           const std::vector<const char*>& alsoMade = {})
{
    rt::DataSession session;
    std::vector<rt::TableInFile> made;
    std::set<std::string_view> labels;
    for (const auto& list :
         {std::vector<const char*>(std::begin(HospitalTables), std::end(HospitalTables)), alsoMade})
        for (const char* label : list)
            if (labels.insert(label).second)
                made.push_back({data::tableByLabel(label), {}});
    if (rt::createTables(session, path, made) != 0)
        return false;
    std::vector<std::unique_ptr<rt::TableCopy>> copies;
    std::vector<rt::TableCopy*> tables;
    for (const char* label : HospitalTables) {
        copies.push_back(std::make_unique<rt::TableCopy>(*data::tableByLabel(label), session));
        if (copies.back()->open(path) != 0)
            return false;
        tables.push_back(copies.back().get());
    }
    rt::DataTransaction transaction(session, tables, 5);
    bool written = true;
    for (int h = 1; h <= hospitals && written; ++h)
        written = writeHospital(tables, "H" + std::to_string(h), devices);
    return written && transaction.commit() == 0;
}

} // namespace bench
