// The lists the integrity routines derive from the links and the declarations (transaction lists,
// open lists, re-read and position keys) against the lists written out for the delete and the
// update routines.
#include "data/links/integrity_plan.h"
#include "data/links/tests/link_test_support.h"

#include <algorithm>
#include <set>

namespace data {
namespace {

using testing::label;
using testing::labels;
using testing::split;
using testing::table;

// Compares the derived integrity plans with expectations written as label strings: the tables a
// delete or an update names in its transaction, those it opens, and the keys for re-reading a
// record or keeping a position. The comma-separated text goes through split, planOf fetches the
// plan by label, and labels or childrenWithKinds turns handles back into text. The tests share
// these constant tables without changing them, so none depends on another having run. Their counts
// interlock: 111 plain tables and 78 with delete links make 189, as do 33 update parents and 156
// other tables.
struct ExpectedLists {
    const char* table;
    const char* transaction;
    const char* open;
};

// One parent of update links. The transaction list begins with the parent's table while the open
// list leaves the parent out, and both also hold tables reached through a child's own cascades.
// The runs name direct children alone: CL1 runs CL2, yet its lists go on through CL3 and CL4 to
// CL5.
struct ExpectedUpdate {
    const char* table;
    // Field labels with their prefix, which can differ from the table's label (RO1:OKPO for
    // AA_RO1). Their order here has no effect on the result.
    const char* compared;
    const char* transaction;
    const char* open;
    const char* runs; // "CHILD" (a cascade) or "CHILD restrict"
};

// The tables with links on delete and their links in running order: child and kind.
const std::vector<std::pair<const char*, const char*>> kDeleteScans = {
    {"AA1", "AA10 restrict, AA133 cascade, AA134 cascade, AA17 restrict, AA1L cascade, AA1OKV cascade, AA1OR "
            "cascade"},
    {"AA10", "AA11 restrict"},
    {"AA11", "AA12 restrict, AA15 restrict, AA155 cascade"},
    {"AA12", "AA131 restrict"},
    {"AA13", "AA131 restrict, AA132 restrict, AA133 cascade"},
    {"AA133", "AA132 cascade"},
    {"AA134", "AA132 cascade"},
    {"AA15",
     "AA132 cascade, AA150 restrict, AA151 restrict, AA155 cascade, AA156 cascade, AA15S cascade, AA15V "
     "cascade, AA16 cascade, AA18 restrict, AA3 restrict"},
    {"AA151", "AA152 cascade, AA153 cascade"},
    {"AA17", "AA17VD cascade, AA18 restrict"},
    {"AA1L", "AA1LP restrict, AA1V restrict"},
    {"AA1LV", "AA1V cascade"},
    {"AA3", "AA31 cascade"},
    {"AAA1", "AAA10 restrict, AAA17 restrict"},
    {"AAA10", "AAA11 restrict"},
    {"AAA11", "AAA15 restrict"},
    {"AAA15", "AA15S cascade, AA16 cascade, AAA18 restrict"},
    {"AAA17", "AA17VD cascade, AAA18 restrict"},
    {"AA_RO1",
     "AA_RO1LIZ cascade, AA_RO1LIZVID cascade, AA_RO1OK cascade, AA_RO1OKV cascade, AA_RO1VD cascade, "
     "AA151 restrict, AA17 restrict, AA1OR cascade, AAA1 restrict, AAA15 restrict"},
    {"AA_RO1LIZ", "AA_RO1LIZD cascade, AA_RO1LIZVID cascade"},
    {"AA_RO2", "AA3 cascade"},
    {"AKT", "AKT1 cascade, AKT2 cascade"},
    {"AN0", "AN1 cascade"},
    {"AN2", "AN21 cascade, AN22 cascade"},
    {"AOC1", "AOC11 cascade"},
    {"AOC1B", "AOC11B cascade"},
    {"AOC2", "AOC21 cascade"},
    {"AOC3", "AOC31 cascade"},
    {"AP2ORGAN", "PP1SERT restrict"},
    {"APRED",
     "P1LIZ cascade, P2CONCERN cascade, P2IMAGE cascade, P4GOBOROT cascade, P5LIZVIDD cascade, P5VIDD "
     "cascade, PP1SERT restrict"},
    {"APROD",
     "BB6P cascade, BB7P cascade, CL5 clear, DV cascade, PP1SERT restrict, R1X cascade, R2COMPL cascade,"
     " R2IMAGE cascade, R2PMU cascade"},
    {"B2", "B2P restrict, D1T restrict, LOV restrict"},
    {"B2M", "LM restrict"},
    {"B2P", "B2M restrict, LOV cascade"},
    {"BB3", "BB5R restrict, D1 restrict, D1T restrict, DS2 restrict"},
    {"BB4", "BB4X restrict, D1 restrict, DP restrict, DV restrict, K1 restrict, LOV restrict"},
    {"BB4G", "BB4P restrict"},
    {"BB4P", "BB4 restrict"},
    {"BB5", "B2P restrict, BB5P restrict, BB5R restrict, BB92 restrict, LV restrict"},
    {"BB6", "BB6P cascade, R1R2 cascade"},
    {"BB7", "BB7P cascade"},
    {"BB8", "R1R1 cascade"},
    {"BB9", "BB91 restrict"},
    {"BB91", "BB92 restrict"},
    {"BB92", "BB93 restrict, BB94 restrict"},
    {"BB93", "BB95 cascade"},
    {"BB94", "BB95 cascade"},
    {"BGX", "BX restrict"},
    {"BX", "BB4X cascade"},
    {"CL1", "CL2 restrict"},
    {"CL2", "CL3 restrict"},
    {"CL3", "CL4 restrict"},
    {"CL4", "CL5 restrict"},
    {"D1", "D1T cascade"},
    {"DS1", "DP3 restrict, DS2 restrict"},
    {"F11", "F12 cascade"},
    {"F12", "F121 cascade, F13 cascade"},
    {"F121", "F131 cascade"},
    {"F13", "F130 cascade, F131 cascade"},
    {"FIN3", "FIN3V restrict"},
    {"LOV", "LM restrict"},
    {"LV", "LOV restrict"},
    {"P1LIZ", "P1LIZD cascade, P5LIZVIDD cascade"},
    {"P1PRED",
     "P1LIZ cascade, P2CONCERN cascade, P2IMAGE cascade, P4GOBOROT cascade, P5LIZVIDD cascade, P5OKVED "
     "cascade, P5VIDD cascade, PP1SERT restrict"},
    {"P2ORGAN", "P5OKVEDO cascade, PP1SERT restrict"},
    {"PP1SERT", "PP3UPOST cascade, PP4GAROBSL cascade, PP5GOBJEM cascade, R1VIDD cascade"},
    {"R1PROD",
     "BB6P cascade, BB7P cascade, CL5 clear, DV cascade, PP1SERT restrict, R1X cascade, R2CIZM cascade, "
     "R2COMPL cascade, R2IMAGE cascade, R2PMU cascade"},
    {"R1REG", "R1R1 cascade, R1R2 cascade"},
    {"R1REGCI", "R2CIZM restrict"},
    {"S3OKOFG", "S3OKOF restrict"},
    {"S4VIDD", "AA_RO1VD restrict, AA151 restrict, P5VIDD restrict, R1VIDD restrict"},
    {"S5RISK", "BB4 restrict, PP1SERT clear"},
    {"S7EDG", "S7ED restrict"},
    {"SMU0", "SMU1 restrict"},
    {"SMU1", "SMU2 restrict"},
    {"SMU2", "SMU3 restrict"},
    {"SMU3", "BB5P cascade, DP cascade, DP3 cascade, R2PMU cascade"},
    {"ZGUSER", "ZUSER cascade"},
};

// The tables whose delete lists are not the table and its children: transaction list, open list.
const std::vector<ExpectedLists> kDeleteListExceptions = {
    {"A156", "AA156", ""},
    {"AA1", "AA1, AA10, AA132, AA133, AA134, AA17, AA1L, AA1LP, AA1OKV, AA1OR, AA1V",
     "AA10, AA132, AA133, AA134, AA17, AA1L, AA1LP, AA1OKV, AA1OR, AA1V"},
    {"AAA1", "AA1, AA10, AA17", "AA10, AA17, AAA10, AAA17"},
    {"AAA10", "AA10, AA11", "AA11, AAA11"},
    {"AAA11", "AA11, AA15", "AA15, AAA15"},
    {"AAA15", "AA15, AA15S, AA16, AA18", "AA15S, AA16, AA18, AAA18"},
    {"AAA17", "AA17, AA17VD, AA18", "AA17VD, AA18, AAA18"},
    {"AAA18", "AA18", ""},
    {"AA_RO1",
     "AA_RO1, AA_RO1LIZ, AA_RO1LIZD, AA_RO1LIZVID, AA_RO1OK, AA_RO1OKV, AA_RO1VD, AA1, AA15, AA151, AA17, "
     "AA1OR",
     "AA_RO1LIZ, AA_RO1LIZD, AA_RO1LIZVID, AA_RO1OK, AA_RO1OKV, AA_RO1VD, AA1, AA15, AA151, AA17, AA1OR, "
     "AAA1, AAA15"},
    {"AA_RO2", "AA_RO2, AA3, AA31", "AA3, AA31"},
    {"ABB4", "BB4", ""},
    {"ABB5", "BB5", ""},
    {"AFIN3V", "FIN3V", ""},
    {"AP2ORGAN", "P2ORGAN, PP1SERT", "PP1SERT"},
    {"APRED", "P1PRED, P1LIZ, P1LIZD, P2CONCERN, P2IMAGE, P4GOBOROT, P5LIZVIDD, P5VIDD, PP1SERT",
     "P1LIZ, P1LIZD, P2CONCERN, P2IMAGE, P4GOBOROT, P5LIZVIDD, P5VIDD, PP1SERT"},
    {"APROD", "R1PROD, BB6P, BB7P, CL5, DV, PP1SERT, R1X, R2COMPL, R2IMAGE, R2PMU",
     "BB6P, BB7P, CL5, DV, PP1SERT, R1X, R2COMPL, R2IMAGE, R2PMU"},
    {"B2P", "B2P, B2M, LM, LOV", "B2M, LM, LOV"},
    {"F11", "F11, F12, F121, F13, F130, F131", "F12, F121, F13, F130, F131"},
    {"F12", "F12, F121, F13, F130, F131", "F121, F13, F130, F131"},
    {"P1PRED", "P1PRED, P1LIZ, P1LIZD, P2CONCERN, P2IMAGE, P4GOBOROT, P5LIZVIDD, P5OKVED, P5VIDD, PP1SERT",
     "P1LIZ, P1LIZD, P2CONCERN, P2IMAGE, P4GOBOROT, P5LIZVIDD, P5OKVED, P5VIDD, PP1SERT"},
    {"USER", "ZUSER", ""},
};

// The 111 tables whose delete routine runs no scan.
const char* const kPlainDeleteTables =
    "A156, AA_R1, AA_RO1LIZD, AA_RO1LIZVID, AA_RO1OK, AA_RO1OKV, AA_RO1VD, AA131, AA132, AA150, AA152, "
    "AA153, AA155, AA156, AA15S, AA15V, AA16, AA17VD, AA18, AA1LP, AA1OKV, AA1OR, AA1V, AA31, AAA18, ABB4, "
    "ABB5, AFIN3V, AKT1, AKT2, AKTS, AN1, AN21, AN22, AO8A, AOC11, AOC11B, AOC21, AOC31, AOD, BB4X, "
    "BB5P, BB5R, BB6P, BB7P, BB95, CL5, D1T, DP, DP3, DS2, DV, DVHIST, F130, F131, FIN, FIN2, FIN3V, K1, "
    "LM, P1LIZD, P2CONCERN, P2IMAGE, P4GOBOROT, P5LIZVIDD, P5OKVED, P5OKVEDO, P5VIDD, PP3UPOST, PP4GAROBSL,"
    " PP5GOBJEM, PPROST, R1CP, R1R1, R1R2, R1VIDD, R1X, R2CIZM, R2COMPL, R2IMAGE, R2PMU, RASH, S10SOST, "
    "S11KFC, S11KOPF, S11OKOGU, S11OKPD, S11OKVED, S1OKSM, S21OKER, S23OKATOR, S2OKATO, S3OKOF, S3OKP, "
    "S4SP, S4VIDDOC, S4VIDDOT, S6NSKAT, S7ED, S9GO, S9PC, STAT, SVAL, SVIZ, TMP1, TMP2, TMP3, USER, VERSIA,"
    " XTEMP, ZUSER";

// The parents of update links: compared fields, transaction list, open list, links in running order.
const std::vector<ExpectedUpdate> kUpdateParents = {
    {"AA12", "AA12:IDO, AA12:CODV", "AA12, AA131", "AA131", "AA131"},
    {"AA3", "AA3:IDMT, AA3:DATNS", "AA3, AA31", "AA31", "AA31"},
    {"AA_RO1", "RO1:OKPO",
     "AA_RO1, AA_RO1LIZ, AA_RO1LIZD, AA_RO1LIZVID, AA_RO1OK, AA_RO1OKV, AA_RO1VD, AA1, AA15, AA151, AA17, "
     "AA1OR",
     "AA_RO1LIZ, AA_RO1LIZD, AA_RO1LIZVID, AA_RO1OK, AA_RO1OKV, AA_RO1VD, AA1, AA15, AA151, AA17, AA1OR, "
     "AAA1, AAA15",
     "AA_RO1LIZ, AA_RO1LIZVID, AA_RO1OK, AA_RO1OKV, AA_RO1VD, AA151, AA17, AA1OR, AAA1, AAA15"},
    {"AA_RO1LIZ", "AL:OKPO, AL:DATLIC, AL:REGNOM", "AA_RO1LIZ, AA_RO1LIZD, AA_RO1LIZVID",
     "AA_RO1LIZD, AA_RO1LIZVID", "AA_RO1LIZD, AA_RO1LIZVID"},
    {"AA_RO2", "RO2:IDMT, RO2:DATNS", "AA_RO2, AA3, AA31", "AA3, AA31", "AA3"},
    {"AN0", "AN0:ID", "AN0, AN1", "AN1", "AN1"},
    {"B2", "B2:T", "B2, B2P, LOV", "B2P, LOV", "B2P restrict, LOV restrict"},
    {"B2P", "B2P:T, B2P:KOD", "B2P, LOV", "LOV", "LOV"},
    {"BB4G", "BB4G:GR", "BB4G, BB4, BB4P", "BB4, BB4P", "BB4P"},
    {"BB4P", "BB4P:GR, BB4P:PGR", "BB4P, BB4", "BB4", "BB4"},
    {"BB3", "BB3:RM", "BB3, BB5R, D1, D1T, DS2", "BB5R, D1, D1T, DS2", "BB5R, D1, DS2"},
    {"BB5", "B5:KOD", "BB5, B2P, BB5P, BB5R, BB92, LOV, LV", "B2P, BB5P, BB5R, BB92, LOV, LV",
     "B2P, BB5P, BB5R, BB92, LV"},
    {"BB6", "B6:NUM", "BB6, BB6P, R1R2", "BB6P, R1R2", "BB6P, R1R2"},
    {"BB7", "B7:NUM", "BB7, BB7P", "BB7P", "BB7P"},
    {"BGX", "BGX:SYSGR", "BGX, BX", "BX", "BX"},
    {"CL1", "CL1:CLA", "CL1, CL2, CL3, CL4, CL5", "CL2, CL3, CL4, CL5", "CL2"},
    {"CL2", "CL2:CLA, CL2:PCLA", "CL2, CL3, CL4, CL5", "CL3, CL4, CL5", "CL3"},
    {"CL3", "CL3:CLA, CL3:PCLA, CL3:GRU", "CL3, CL4, CL5", "CL4, CL5", "CL4"},
    {"CL4", "CL4:CLA, CL4:PCLA, CL4:GRU, CL4:PGRU", "CL4, CL5", "CL5", "CL5"},
    {"D1", "D1:RM, D1:VID", "D1, D1T", "D1T", "D1T"},
    {"DS1", "DS1:COD", "DS1, DP3, DS2", "DP3, DS2", "DP3, DS2"},
    {"LV", "LV:KOD, LV:VID", "LV, LOV", "LOV", "LOV"},
    {"P1LIZ", "P1L:SYSPR, P1L:DATLIC, P1L:REGNOM", "P1LIZ, P1LIZD, P5LIZVIDD", "P1LIZD, P5LIZVIDD",
     "P1LIZD, P5LIZVIDD"},
    {"P5VIDD", "P5V:KOD", "P5VIDD, P5LIZVIDD", "P5LIZVIDD", "P5LIZVIDD"},
    {"R1REG", "RG:REGNUM", "R1REG, R1PROD", "R1PROD", "R1PROD"},
    {"R1REGCI", "RCI:REGNUM", "R1REGCI, R2CIZM", "R2CIZM", "R2CIZM"},
    {"S3OKOFG", "S311:NG", "S3OKOFG, S3OKOF", "S3OKOF", "S3OKOF"},
    {"S5RISK", "S5:KOD", "S5RISK, PP1SERT", "PP1SERT", "PP1SERT"},
    {"S7EDG", "S71:PPG", "S7EDG, S7ED", "S7ED", "S7ED"},
    {"SMU0", "SMU0:BUKVA", "SMU0, SMU1, SMU2, SMU3", "SMU1, SMU2, SMU3", "SMU1"},
    {"SMU1", "SMU1:BUKVA, SMU1:TYP", "SMU1, SMU2, SMU3", "SMU2, SMU3", "SMU2"},
    {"SMU2", "SMU2:BUKVA, SMU2:TYP, SMU2:CLA", "SMU2, SMU3", "SMU3", "SMU3"},
    {"ZGUSER", "ZGU:NUM", "ZGUSER, ZUSER", "ZUSER", "ZUSER"},
};

// The 25 tables whose update keeps the position by a key, with that key.
const std::vector<std::pair<const char*, const char*>> kPositionKeys = {
    {"AA1", "AA1:KID"},      {"AA11", "AA11:KIDO"},     {"AA12", "AA12:KIDOC"}, {"AA13", "AA13:KNUM"},
    {"AA131", "AA131:KIDO"}, {"AA132", "AA132:KIDMAT"}, {"AA134", "AA134:KID"}, {"AA15", "AA15:KIDMT"},
    {"AO8A", "A8A:KDN"},     {"AOC1", "AOC1:KDN"},      {"AOC1B", "AOC1B:KDN"}, {"AOC2", "AOC2:KDN"},
    {"AOC3", "AOC3:KDN"},    {"B2M", "B2M:KID"},        {"BB5", "B5:KNUM"},     {"BB91", "B91:KID"},
    {"BB92", "B912:KID"},    {"BB93", "BB93:KID"},      {"BB94", "BB94:KNAME"}, {"CL1", "CL1:KNUM"},
    {"F121", "F121:KID"},    {"S1OKSM", "S1:KA2"},      {"S3OKP", "S3:KKOD"},   {"S6NSKAT", "S6:KNUM"},
    {"SMU1", "SMU1:KNUM"},
};

// Fetches a plan by table label for the tests below. A missing plan is recorded as a failure under
// the label, and the caller still gets a plan it can read, so the remaining comparisons go on
// instead of dereferencing null.
const IntegrityPlan& planOf(std::string_view name)
{
    const IntegrityPlan* plan = integrityPlan(table(name));
    EXPECT_NE(plan, nullptr) << name;
    // Static because the function returns a reference, which must outlive the call.
    static const IntegrityPlan none;
    return plan ? *plan : none;
}

// Walks the application tables by number, starting at 1 because 0 names no table. The loop
// dereferences the plan unchecked, so it relies on integrityPlan giving a plan for each
// application number, including the two tables whose plan has no routines.
TEST(IntegrityPlan, EveryTableButTheTwoWorkFilesHasRoutines)
{
    std::vector<std::string> without;
    for (int number = 1; number <= kApplicationTableCount; ++number)
        if (!integrityPlan({static_cast<std::uint16_t>(number)})->hasRoutines)
            without.push_back(tableByNumber(number)->label);
    // The labels were gathered in table-number order; sorting makes the comparison independent of
    // how the tables are numbered.
    std::sort(without.begin(), without.end());
    EXPECT_EQ(without, (std::vector<std::string>{"TDOS1", "XASCI"}));
    EXPECT_EQ(integrityPlan({0}), nullptr);
    // The numbers after the application tables' are the library's own tables.
    EXPECT_EQ(integrityPlan({kTableCount + 1}), nullptr);
}

// Compares in both directions. The first loop takes each listed parent and checks children, kinds
// and running order together, since the vectors must match element by element. The second takes
// the links themselves and catches a parent that has delete links but is absent from the list.
TEST(IntegrityPlan, TablesWithDeleteLinksRunThemInTheListedOrder)
{
    std::set<std::string> listed;
    for (const auto& [parent, scans] : kDeleteScans) {
        SCOPED_TRACE(parent);
        listed.insert(parent);
        EXPECT_EQ(testing::childrenWithKinds(deleteLinksOf(table(parent))), split(scans));
    }
    // A set, so a parent listed twice would count once and bring the size below 78.
    EXPECT_EQ(listed.size(), 78u);
    for (const Link& link : deleteLinks())
        EXPECT_TRUE(listed.count(label(link.parent))) << label(link.parent);
}

// The plain form: the table alone in the transaction (an alias: the table behind it), nothing
// opened; and no table both plain and with links.
TEST(IntegrityPlan, PlainDeleteTables)
{
    const std::vector<std::string> plain = split(kPlainDeleteTables);
    // Counted on the vector, before the set below folds repeated names together.
    EXPECT_EQ(plain.size(), 111u);
    for (const std::string& name : plain) {
        SCOPED_TRACE(name);
        const IntegrityPlan& plan = planOf(name);
        EXPECT_TRUE(plan.hasRoutines);
        EXPECT_TRUE(deleteLinksOf(plan.table).empty());
        // Compared with the stored table, not the table asked for: A156 has to give AA156. For a
        // table that is not an alias the two are the same.
        EXPECT_EQ(plan.deleteTransaction, std::vector<TableHandle>{plan.stored});
        EXPECT_TRUE(plan.deleteOpen.empty());
    }
    std::set<std::string> all(plain.begin(), plain.end());
    // insert reports false in second when the name is already present, so a table listed both as
    // plain and with links fails here under its own name.
    for (const auto& [parent, scans] : kDeleteScans)
        EXPECT_TRUE(all.insert(parent).second) << parent;
    // 111 plain names and 78 parents make 189 only if no name repeats, within the plain list or
    // across the two lists.
    EXPECT_EQ(all.size(), 189u);
}

// Covers the two reasons a list departs from parent plus children. Cascades bring in further
// tables: AA1 cascades into AA1L, which adds AA1LP and AA1V, whereas AA10 only restricts and so
// AA11 stays out. Aliases change the names: AAA1 has the children AAA10 and AAA17, its transaction
// names AA1, AA10 and AA17, and its open list holds both the stored tables and the aliases.
TEST(IntegrityPlan, DeleteListsThatDifferFromTheTableAndItsChildren)
{
    EXPECT_EQ(kDeleteListExceptions.size(), 21u);
    for (const ExpectedLists& e : kDeleteListExceptions) {
        SCOPED_TRACE(e.table);
        const IntegrityPlan& plan = planOf(e.table);
        EXPECT_EQ(labels(plan.deleteTransaction), split(e.transaction));
        EXPECT_EQ(labels(plan.deleteOpen), split(e.open));
    }
}

// Builds the expected lists from kDeleteScans itself, for parents not named among the exceptions.
// A cascade does not by itself make an exception: AA13 cascades into AA133, which cascades into
// AA132, but AA132 is already a direct child of AA13 and the list stays the same.
TEST(IntegrityPlan, OtherDeleteListsAreTheTableAndItsChildren)
{
    std::size_t checked = 0;
    for (const auto& [parent, scans] : kDeleteScans) {
        // Both sides are C strings; the string_view makes the comparison go by characters, where
        // == on the bare pointers would compare addresses.
        if (std::any_of(kDeleteListExceptions.begin(), kDeleteListExceptions.end(),
                        [&](const ExpectedLists& e) { return std::string_view(e.table) == parent; }))
            continue;
        SCOPED_TRACE(parent);
        ++checked;
        std::vector<std::string> children;
        // Drops the kind after the blank: "AA10 restrict" becomes "AA10". The order is kept,
        // because the lists must come out in the order the links run.
        for (const std::string& item : split(scans))
            children.push_back(item.substr(0, item.find(' ')));
        std::vector<std::string> transaction{parent};
        transaction.insert(transaction.end(), children.begin(), children.end());
        const IntegrityPlan& plan = planOf(parent);
        EXPECT_EQ(labels(plan.deleteTransaction), transaction);
        EXPECT_EQ(labels(plan.deleteOpen), children);
    }
    // Of the 21 exceptions 15 also stand in kDeleteScans, and 78 - 15 = 63. The other six (A156,
    // AAA18, ABB4, ABB5, AFIN3V, USER) are aliases without delete links. A new exception that has
    // delete links therefore lowers this number as well as raising the 21.
    EXPECT_EQ(checked, 63u);
}

// Checks three things for each update parent: its transaction and open lists, its links in running
// order, and the fields its key snapshot saves. In the lists a table reached by two ways stands
// once: BB5 cascades into B2P and LV, both of which lead to LOV, and LOV appears a single time.
TEST(IntegrityPlan, UpdateParentsTheirListsAndTheirLinks)
{
    EXPECT_EQ(kUpdateParents.size(), 33u);
    for (const ExpectedUpdate& e : kUpdateParents) {
        SCOPED_TRACE(e.table);
        const IntegrityPlan& plan = planOf(e.table);
        EXPECT_EQ(labels(plan.updateTransaction), split(e.transaction));
        EXPECT_EQ(labels(plan.updateOpen), split(e.open));
        std::vector<std::string> runs;
        // An entry without a blank gets the default kind, so "AA131" becomes "AA131 cascade",
        // while "B2P restrict" passes through as it is.
        for (const std::string& item : split(e.runs))
            runs.push_back(item.find(' ') == std::string::npos ? item + " cascade" : item);
        EXPECT_EQ(testing::childrenWithKinds(updateLinksOf(plan.table)), runs);
        // The compared fields are the snapshot's, in whatever order they are listed.
        const SnapshotTable* snapshot = snapshotOf(plan.table);
        // ASSERT rather than EXPECT because the snapshot is dereferenced next; a null one ends the
        // whole test, leaving the later parents unchecked in that run.
        ASSERT_NE(snapshot, nullptr);
        std::set<std::string> saved, compared;
        for (FieldHandle f : snapshot->fields)
            saved.insert(fieldOf(f).label);
        for (const std::string& f : split(e.compared))
            compared.insert(f);
        EXPECT_EQ(saved, compared);
    }
}

// The counterpart of kUpdateParents: tables that have routines but no update links, whose lists
// must hold the stored table alone and open nothing.
TEST(IntegrityPlan, TablesWithoutUpdateLinksWriteTheirTableAlone)
{
    std::size_t plain = 0;
    for (int number = 1; number <= kApplicationTableCount; ++number) {
        const IntegrityPlan& plan = *integrityPlan({static_cast<std::uint16_t>(number)});
        if (!plan.hasRoutines || !updateLinksOf(plan.table).empty())
            continue;
        SCOPED_TRACE(label(plan.table));
        ++plain;
        EXPECT_EQ(plan.updateTransaction, std::vector<TableHandle>{plan.stored});
        EXPECT_TRUE(plan.updateOpen.empty());
    }
    // Together with the 33 update parents this makes 189, the total the delete tests reach. Giving
    // a table its first update link moves it from here to kUpdateParents, and both counts change.
    EXPECT_EQ(plain, 156u);
}

// Collects the position keys over the whole range of application tables instead of looking up the
// listed ones, so a table that gains a position key without being listed fails as well as one that
// loses it.
TEST(IntegrityPlan, PositionKeysOfUpdates)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (int number = 1; number <= kApplicationTableCount; ++number) {
        const IntegrityPlan& plan = *integrityPlan({static_cast<std::uint16_t>(number)});
        if (plan.hasRoutines && plan.positionKey)
            found.emplace_back(label(plan.table), keyOf(*plan.positionKey).label);
    }
    std::vector<std::pair<std::string, std::string>> expected(kPositionKeys.begin(), kPositionKeys.end());
    // Both sides are sorted by the same plain string order, which is not the label order of
    // compareLabels (there the underscore comes first). That is harmless here because the two
    // vectors only have to agree with each other.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // Aliases that declare a primary key keep their position by the record's place.
    for (const char* alias : {"AAA1", "AAA11", "AAA15", "ABB5"}) {
        EXPECT_FALSE(planOf(alias).positionKey.has_value()) << alias;
        // The && stops before keyOf when there is no re-read key, so an empty optional is reported
        // as a failure and not dereferenced.
        EXPECT_TRUE(planOf(alias).rereadKey && keyOf(*planOf(alias).rereadKey).primary) << alias;
    }
}

// A sample rather than a full list. It shows that the re-read key stands apart from the position
// key: AA15, AOC1 and BB91 have the same key for both, while XTEMP and AA10 have a re-read key but
// no entry in kPositionKeys.
TEST(IntegrityPlan, ReReadKeysOfDeletes)
{
    const std::vector<std::pair<const char*, const char*>> examples = {
        {"AA15", "AA15:KIDMT"}, {"AOC1", "AOC1:KDN"}, {"BB91", "B91:KID"},
        {"XTEMP", "X:KR1"},     {"AA10", "AA10:KID"},
    };
    for (const auto& [name, key] : examples) {
        const IntegrityPlan& plan = planOf(name);
        // Must end the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(plan.rereadKey.has_value()) << name;
        EXPECT_EQ(keyOf(*plan.rereadKey).label, key);
    }
    // A plan may have no re-read key at all, so code that uses one has to test for it first.
    EXPECT_FALSE(planOf("VERSIA").rereadKey.has_value());
}

// The stored table has to come first in both transactions, also where the alias has no links: for
// USER that is ZUSER, the sole entry of its delete list.
TEST(IntegrityPlan, AliasesNameTheirTableInTheTransaction)
{
    const std::vector<std::pair<const char*, const char*>> aliases = {
        {"USER", "ZUSER"},   {"A156", "AA156"},   {"AAA1", "AA1"},     {"AAA10", "AA10"},
        {"AAA11", "AA11"},   {"AAA15", "AA15"},   {"AAA17", "AA17"},   {"AAA18", "AA18"},
        {"ABB4", "BB4"},     {"ABB5", "BB5"},     {"AFIN3V", "FIN3V"}, {"AP2ORGAN", "P2ORGAN"},
        {"APRED", "P1PRED"}, {"APROD", "R1PROD"},
    };
    for (const auto& [alias, stored] : aliases) {
        const IntegrityPlan& plan = planOf(alias);
        EXPECT_EQ(label(plan.stored), stored);
        EXPECT_EQ(label(plan.deleteTransaction.front()), stored);
        EXPECT_EQ(label(plan.updateTransaction.front()), stored);
    }
}

TEST(IntegrityPlan, DependentsReachThroughCascadesOnly)
{
    // The starting table is not among its own dependents. F11 cascades into F12, F12 into F121 and
    // F13, and F13 into F130 and F131. The result stands in label order, not in order of
    // discovery: F121 comes before F13 because 2 ranks before 3.
    EXPECT_EQ(labels(dependents(table("F11"), LinkUse::Delete)),
              (std::vector<std::string>{"F12", "F121", "F13", "F130", "F131"}));
    // BB4 restricts into D1, whose own cascade into D1T does not make D1T a dependent.
    EXPECT_EQ(labels(dependents(table("BB4"), LinkUse::Delete)),
              (std::vector<std::string>{"BB4X", "D1", "DP", "DV", "K1", "LOV"}));
    // LOV is no direct child of BB5 on update; it is reached through both B2P and LV and is listed
    // once.
    EXPECT_EQ(labels(dependents(table("BB5"), LinkUse::Update)),
              (std::vector<std::string>{"B2P", "BB5P", "BB5R", "BB92", "LOV", "LV"}));
    EXPECT_TRUE(dependents(table("AA15"), LinkUse::Update).empty());
}

// The library's own tables go through the same plans: the job hierarchy takes its subgroups and
// jobs into the transaction and opens them; the other tables write or delete alone; the text and
// binary file tables have no routines.
TEST(IntegrityPlan, TheLibraryTablesHaveTheirOwnPlans)
{
    // Expected plan of one library table, found by its ordinal among the library's tables. An
    // empty key label means that the plan has no such key.
    struct Case {
        int ordinal;
        bool routines;
        const char* rereadKey;
        const char* positionKey;
        std::vector<std::string> deleteTransaction, updateTransaction, deleteOpen, updateOpen;
    };
    // Ordinals 4 and 5 have no routines, yet their transaction lists still name the table itself.
    // For ordinal 6 the delete stops at ZSQGP while the update goes on to ZSQL, so its two pairs
    // of lists must not be assumed equal.
    const Case cases[] = {
        {1, true, "P_:KNAME", "", {"PROPS"}, {"PROPS"}, {}, {}},
        {4, false, "", "", {"ZDOS"}, {"ZDOS"}, {}, {}},
        {5, false, "", "", {"ZASCI"}, {"ZASCI"}, {}, {}},
        {6,
         true,
         "ZSQG:KNUM",
         "ZSQG:KNUM",
         {"ZSQG", "ZSQGP"},
         {"ZSQG", "ZSQGP", "ZSQL"},
         {"ZSQGP"},
         {"ZSQGP", "ZSQL"}},
        {7, true, "ZSQP:KNUM", "", {"ZSQGP", "ZSQL"}, {"ZSQGP", "ZSQL"}, {"ZSQL"}, {"ZSQL"}},
        {8, true, "ZFF:KNUM", "ZFF:KNUM", {"ZFF"}, {"ZFF"}, {}, {}},
    };
    // Turns an absent key into an empty string, so that one comparison covers both a wrong key and
    // a key that is present or missing against expectation.
    const auto keyLabel = [](const std::optional<KeyHandle>& key) {
        return key ? keyOf(*key).label : std::string();
    };
    for (const Case& c : cases) {
        const IntegrityPlan* plan = integrityPlan(libraryTableHandle(c.ordinal));
        ASSERT_NE(plan, nullptr) << c.ordinal;
        EXPECT_EQ(plan->hasRoutines, c.routines) << c.ordinal;
        EXPECT_EQ(keyLabel(plan->rereadKey), c.rereadKey) << c.ordinal;
        EXPECT_EQ(keyLabel(plan->positionKey), c.positionKey) << c.ordinal;
        EXPECT_EQ(labels(plan->deleteTransaction), c.deleteTransaction) << c.ordinal;
        EXPECT_EQ(labels(plan->updateTransaction), c.updateTransaction) << c.ordinal;
        EXPECT_EQ(labels(plan->deleteOpen), c.deleteOpen) << c.ordinal;
        EXPECT_EQ(labels(plan->updateOpen), c.updateOpen) << c.ordinal;
    }
}

} // namespace
} // namespace data
