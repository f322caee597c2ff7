// Holds the declarations against what is known of the tables from elsewhere: the table
// directory, the files that hold them, the aliases, and the record lengths and field counts that
// the exchange code, the layout conversion and the dictionary forms rely on.
#include "data/application_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// One expected row of the directory. The position in kDirectory stands for the table number, index
// 0 being table 1, so a row put in the middle shifts the number of each row after it.
struct DirectoryEntry {
    const char* label;
    // TableDescription::prefix is held without the colon, so the directory test adds one before it
    // compares.
    const char* prefix; // with its colon
    // Empty for a table in its own right; otherwise the label of the table whose file, layout and
    // keys this one shares.
    const char* aliasOf;
};

// The table directory in table-number order: "1" is S6NSKAT, "191" is APRED.
constexpr DirectoryEntry kDirectory[] = {
    {"S6NSKAT", "S6:", ""},
    {"VERSIA", "VER:", ""},
    {"AA10", "AA10:", ""},
    {"AA_RO1", "RO1:", ""},
    {"AA133", "AA133:", ""},
    {"AA13", "AA13:", ""},
    {"AA131", "AA131:", ""},
    {"AA134", "AA134:", ""},
    {"AA132", "AA132:", ""},
    {"AA1", "AA1:", ""},
    {"AA150", "AA150:", ""},
    {"AA155", "AA155:", ""},
    {"AA3", "AA3:", ""},
    {"AA152", "AA152:", ""},
    {"AA156", "AA156:", ""},
    {"RASH", "RAS:", ""},
    {"AA153", "AA153:", ""},
    {"AA17", "AA17:", ""},
    {"AA15S", "AA15S:", ""},
    {"AA15V", "AA15V:", ""},
    {"AA17VD", "AA17V:", ""},
    {"AA151", "AA151:", ""},
    {"AA18", "AA18:", ""},
    {"AA1OKV", "AA1OK1:", ""},
    {"P5OKVED", "P5VED:", ""},
    {"AA1V", "AA1V:", ""},
    {"AA31", "AA31:", ""},
    {"STAT", "ST:", ""},
    {"AA11", "AA11:", ""},
    {"AA12", "AA12:", ""},
    {"AA1L", "AL1L:", ""},
    {"AA16", "AA16:", ""},
    {"AA_RO1LIZ", "AL:", ""},
    {"AA1LP", "AA1LP:", ""},
    {"AA1LV", "AA1LV:", ""},
    {"AA_RO1LIZD", "ALD:", ""},
    {"AA_RO1VD", "AV:", ""},
    {"AA_RO1LIZVID", "ALV:", ""},
    {"AA_RO1OKV", "AA1ROKV:", ""},
    {"AA1OR", "AA1OR:", ""},
    {"AKT1", "AKT1:", ""},
    {"AKT2", "AKT2:", ""},
    {"AKTS", "AKTS:", ""},
    {"AN0", "AN0:", ""},
    {"AN1", "AN1:", ""},
    {"AN2", "AN2:", ""},
    {"AN21", "AN21:", ""},
    {"AN22", "AN22:", ""},
    {"AO8A", "A8A:", ""},
    {"AOC1", "AOC1:", ""},
    {"AOC11", "AOC11:", ""},
    {"AOC11B", "AOC11B:", ""},
    {"AOC1B", "AOC1B:", ""},
    {"AOC2", "AOC2:", ""},
    {"AOC21", "AOC21:", ""},
    {"AOC3", "AOC3:", ""},
    {"AOC31", "AOC31:", ""},
    {"AOD", "AOD:", ""},
    {"AA_RO2", "RO2:", ""},
    {"B2P", "B2P:", ""},
    {"F121", "F121:", ""},
    {"R2COMPL", "COM:", ""},
    {"B2", "B2:", ""},
    {"BB4G", "BB4G:", ""},
    {"BB4P", "BB4P:", ""},
    {"AA15", "AA15:", ""},
    {"FIN", "F1:", ""},
    {"BB4X", "B4X:", ""},
    {"BB5R", "B5R:", ""},
    {"BB5P", "B5P:", ""},
    {"BB9", "B9:", ""},
    {"BX", "BX:", ""},
    {"BB6", "B6:", ""},
    {"BB8", "B8:", ""},
    {"R1R1", "R1:", ""},
    {"BB91", "B91:", ""},
    {"BB92", "B912:", ""},
    {"BB93", "BB93:", ""},
    {"BB95", "BB95:", ""},
    {"BB94", "BB94:", ""},
    {"BB6P", "B6P:", ""},
    {"BB7P", "B7P:", ""},
    {"BGX", "BGX:", ""},
    {"BB7", "B7:", ""},
    {"D1", "D1:", ""},
    {"S1OKSM", "S1:", ""},
    {"SMU1", "SMU1:", ""},
    {"CL1", "CL1:", ""},
    {"BB4", "BB4:", ""},
    {"P4GOBOROT", "GOBR:", ""},
    {"D1T", "D1T:", ""},
    {"PP5GOBJEM", "GOBM:", ""},
    {"DS1", "DS1:", ""},
    {"DP3", "DP3:", ""},
    {"CL2", "CL2:", ""},
    {"CL3", "CL3:", ""},
    {"DP", "DP:", ""},
    {"F130", "F130:", ""},
    {"F11", "F11:", ""},
    {"F12", "F12:", ""},
    {"F13", "F13:", ""},
    {"DVHIST", "DVH:", ""},
    {"CL5", "CL5:", ""},
    {"FIN3", "F3:", ""},
    {"FIN3V", "F3V:", ""},
    {"F131", "F131:", ""},
    {"R1X", "R1X:", ""},
    {"FIN2", "F2:", ""},
    {"K1", "K1:", ""},
    {"B2M", "B2M:", ""},
    {"LM", "LM:", ""},
    {"LV", "LV:", ""},
    {"LOV", "LOV:", ""},
    {"P1LIZD", "P1LD:", ""},
    {"CL4", "CL4:", ""},
    {"P1LIZ", "P1L:", ""},
    {"DS2", "DS2:", ""},
    {"DV", "DV:", ""},
    {"P5VIDD", "P5V:", ""},
    {"S4VIDD", "S4:", ""},
    {"AA_RO1OK", "AA1ROK:", ""},
    {"P5OKVEDO", "P5VEDO:", ""},
    {"R1VIDD", "R1V:", ""},
    {"P5LIZVIDD", "P5LV:", ""},
    {"S2OKATO", "S2:", ""},
    {"R1R2", "R2:", ""},
    {"S3OKP", "S3:", ""},
    {"R1REGCI", "RCI:", ""},
    {"P1PRED", "P1P:", ""},
    {"R2IMAGE", "R2I:", ""},
    {"R1REG", "RG:", ""},
    {"R2CIZM", "VC:", ""},
    {"AKT", "AKT:", ""},
    {"PP1SERT", "PR1:", ""},
    {"S11KOPF", "S11P:", ""},
    {"P2CONCERN", "CON:", ""},
    {"P2IMAGE", "P2I:", ""},
    {"S11KFC", "S11K:", ""},
    {"PPROST", "PP:", ""},
    {"R2PMU", "R2P:", ""},
    {"S5RISK", "S5:", ""},
    {"R1PROD", "PRO:", ""},
    {"S11OKPD", "S11V1:", ""},
    {"S11OKOGU", "S11U:", ""},
    {"S11OKVED", "S11V:", ""},
    {"S7ED", "S7:", ""},
    {"S23OKATOR", "S23:", ""},
    {"S21OKER", "S21:", ""},
    {"S9GO", "S9:", ""},
    {"S3OKOFG", "S311:", ""},
    {"S3OKOF", "S31:", ""},
    {"BB5", "B5:", ""},
    {"BB3", "BB3:", ""},
    {"S4VIDDOT", "S42:", ""},
    {"R1CP", "CP:", ""},
    {"S4VIDDOC", "S41:", ""},
    {"S4SP", "S4S:", ""},
    {"P2ORGAN", "P2R:", ""},
    {"PP3UPOST", "UPO:", ""},
    {"S7EDG", "S71:", ""},
    {"S10SOST", "S10:", ""},
    {"SVAL", "V:", ""},
    {"SMU0", "SMU0:", ""},
    {"S9PC", "PC:", ""},
    {"SMU2", "SMU2:", ""},
    {"SVIZ", "SVIZ:", ""},
    {"SMU3", "SMU3:", ""},
    {"PP4GAROBSL", "GAR:", ""},
    {"XASCI", "XAS:", ""},
    {"TMP2", "T2:", ""},
    {"TMP3", "T3:", ""},
    {"TDOS1", "TD1:", ""},
    {"XTEMP", "X:", ""},
    {"ZGUSER", "ZGU:", ""},
    {"TMP1", "T1:", ""},
    {"ZUSER", "ZUS:", ""},
    {"AA_R1", "AAR1:", ""},
    {"AFIN3V", "AF3V:", "FIN3V"},
    {"USER", "U:", "ZUSER"},
    {"AAA18", "AAA18:", "AA18"},
    {"AAA17", "AAA17:", "AA17"},
    {"AAA11", "AAA11:", "AA11"},
    {"AAA10", "AAA10:", "AA10"},
    {"ABB5", "ABB5:", "BB5"},
    {"ABB4", "AB4:", "BB4"},
    {"A156", "A156:", "AA156"},
    {"AAA15", "AAA15:", "AA15"},
    {"AP2ORGAN", "AP2:", "P2ORGAN"},
    {"APROD", "AP:", "R1PROD"},
    {"AAA1", "AAA1:", "AA1"},
    {"APRED", "APR:", "P1PRED"},
};

// The tables that the folder set-up names in each data file.
constexpr const char* kDictionaryTables[] = {
    "LV",       "LOV",       "LM",        "CL1",        "CL2",       "CL3",      "CL4",     "CL5",
    "DS1",      "DS2",       "DP",        "DP3",        "DV",        "DVHIST",   "P1PRED",  "P1LIZ",
    "P1LIZD",   "P5LIZVIDD", "P2CONCERN", "P2ORGAN",    "P4GOBOROT", "P5VIDD",   "R1VIDD",  "P5OKVED",
    "P5OKVEDO", "PP1SERT",   "PP3UPOST",  "PP4GAROBSL", "PP5GOBJEM", "PPROST",   "R1PROD",  "R1REG",
    "R1R1",     "R1R2",      "R1CP",      "R1REGCI",    "R1X",       "R2IMAGE",  "P2IMAGE", "R2PMU",
    "R2COMPL",  "R2CIZM",    "RASH",      "S7ED",       "S7EDG",     "S9GO",     "S9PC",    "SVAL",
    "S10SOST",  "S1OKSM",    "S11KFC",    "S11KOPF",    "S11OKOGU",  "S11OKVED", "S11OKPD", "STAT",
    "S21OKER",  "S23OKATOR", "S2OKATO",   "S3OKP",      "S3OKOF",    "S3OKOFG",  "S4SP",    "S4VIDD",
    "S4VIDDOT", "S4VIDDOC",  "S5RISK",    "S6NSKAT",    "SVIZ",      "B2",       "B2P",     "B2M",
    "BB3",      "BB4",       "BB4G",      "BB4P",       "BB4X",      "BGX",      "BX",      "K1",
    "BB5",      "BB6",       "BB6P",      "BB7",        "BB7P",      "BB8",      "BB9",     "BB91",
    "BB92",     "BB93",      "BB94",      "BB95",       "FIN",       "FIN2",     "D1",      "D1T",
    "SMU0",     "SMU1",      "SMU2",      "SMU3",       "BB5P",      "BB5R",
};
// Expected content of LPU_MT.TPS. FilesHoldTheirTables turns the array into a set, so the order of
// the labels here carries no meaning.
constexpr const char* kHospitalTables[] = {
    "AA1",   "AA1L",  "AA1LV", "AA1LP", "AA1V",  "AA1OR", "AA1OKV", "AA10",  "AA11",   "AA12",
    "AA13",  "AA131", "AA132", "AA133", "AA134", "AA15",  "AA15V",  "AA15S", "AA150",  "AA151",
    "AA152", "AA153", "AA155", "AA156", "AA16",  "AA3",   "AA31",   "AA17",  "AA17VD", "AA18",
};
// Expected content of REG_MT.TPS. FIN3 and FIN3V belong here, while FIN and FIN2 are listed with
// the dictionaries.
constexpr const char* kRegionTables[] = {
    "AA_R1",    "AA_RO1",       "AA_RO1OK", "AA_RO1OKV", "AA_RO1LIZ", "AA_RO1LIZD",
    "AA_RO1VD", "AA_RO1LIZVID", "AA_RO2",   "F11",       "F12",       "F121",
    "F13",      "F130",         "F131",     "FIN3",      "FIN3V",
};
// Expected content of INV_MT.TPS. With the 102, 30 and 17 labels of the arrays above, these 19
// make 168; the nine labels written out in FilesHoldTheirTables bring the sum to the 177 tables
// that are not aliases.
constexpr const char* kInventoryTables[] = {
    "AO8A", "AOC1", "AOC11", "AOC1B", "AOC11B", "AOC2", "AOC21", "AOC3", "AOC31", "AN0",
    "AN1",  "AN2",  "AN21",  "AN22",  "AOD",    "AKT",  "AKT1",  "AKT2", "AKTS",
};

// Bytes of a field as the record counts them.
std::size_t fieldBytes(const rt::FieldDescription& field)
{
    // The fixed-width types get their bytes from the type alone. FieldDescription::size matters
    // only for Decimal and the two text types, so a wrong size on such a field shows up directly
    // in the record length.
    switch (field.type) {
    case rt::FieldType::Byte:
        return 1;
    case rt::FieldType::Short:
        return 2;
    case rt::FieldType::Long:
    case rt::FieldType::Date:
    case rt::FieldType::Time:
        return 4;
    case rt::FieldType::Real:
        return 8;
    case rt::FieldType::Decimal:
        // Here size counts digits, packed two to a byte with half a byte for the sign, and the
        // integer division rounds down before the one is added: 7 digits give 3 + 1 = 4 bytes, 8
        // digits give 4 + 1 = 5.
        return field.size / 2 + 1;
    case rt::FieldType::String:
    case rt::FieldType::CString:
        return field.size;
    }
    // Reached only by a type that has no case above; such a field would add nothing to the record
    // length.
    return 0;
}

// A plain sum with no padding between fields: a Byte, a Long and a Decimal of 7 digits make 1 + 4
// + 4 = 9 bytes. The order of the fields therefore does not affect the result.
std::size_t recordBytes(const rt::TableDescription& table)
{
    std::size_t sum = 0;
    for (const auto& field : table.fields)
        sum += fieldBytes(field);
    return sum;
}

// Looks a table up by label for the tests below. The result is a reference into the declarations,
// so nothing is copied.
const rt::TableDescription& table(const char* label)
{
    const rt::TableDescription* found = data::tableByLabel(label);
    // ADD_FAILURE marks the test as failed but lets it run on, and a helper that returns a value
    // could not use the ASSERT macros, which return nothing.
    if (found == nullptr)
        ADD_FAILURE() << "no table " << label;
    return found ? *found : data::applicationTables().front();
}

// Gives the part of a label that an alias has in common with its base table: "AA15:IDMT" and
// "AAA15:IDMT" both give "IDMT".
std::string nameAfterColon(const std::string& label)
{
    // Without a colon find returns npos, and adding one wraps round to 0, so the whole label comes
    // back unchanged.
    return label.substr(label.find(':') + 1);
}

TEST(Declarations, FollowTheTableDirectory)
{
    const auto& tables = data::applicationTables();
    // Both counts are asserted before the loop, because the loop indexes kDirectory with positions
    // taken from the declared tables.
    ASSERT_EQ(tables.size(), std::size(kDirectory));
    ASSERT_EQ(tables.size(), 191u);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Failures inside the loop are traced with the table number, which is one more than the
        // index.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(tables[i].label, kDirectory[i].label);
        EXPECT_EQ(tables[i].prefix + ":", kDirectory[i].prefix);
        EXPECT_EQ(tables[i].aliasOf, kDirectory[i].aliasOf);
    }
    // The loop above goes by position; these three check that lookup by number counts from 1. AA15
    // sits at index 65 and must answer to 66.
    EXPECT_EQ(data::tableByNumber(1)->label, "S6NSKAT");
    EXPECT_EQ(data::tableByNumber(66)->label, "AA15");
    EXPECT_EQ(data::tableByNumber(191)->label, "APRED");
}

// The aliases are collected from the declarations and compared as a whole map, so a missing alias,
// an extra one and one that points at the wrong table all fail. 191 entries less 14 aliases leave
// 177 tables.
TEST(Declarations, Are177TablesAnd14Aliases)
{
    const std::map<std::string, std::string> aliases = {
        {"USER", "ZUSER"},   {"A156", "AA156"},  {"AAA1", "AA1"},     {"AAA10", "AA10"},
        {"AAA11", "AA11"},   {"AAA15", "AA15"},  {"AAA17", "AA17"},   {"AAA18", "AA18"},
        {"ABB4", "BB4"},     {"ABB5", "BB5"},    {"AFIN3V", "FIN3V"}, {"AP2ORGAN", "P2ORGAN"},
        {"APRED", "P1PRED"}, {"APROD", "R1PROD"}};
    std::map<std::string, std::string> declared;
    int perThread = 0;
    for (const auto& t : data::applicationTables()) {
        if (!t.aliasOf.empty())
            declared[t.label] = t.aliasOf;
        perThread += t.perThread ? 1 : 0;
    }
    EXPECT_EQ(declared, aliases);
    EXPECT_EQ(data::applicationTables().size() - declared.size(), 177u);
    // 191 less 189 leaves two tables that are not per thread, and the two lines below name them.
    // USER, the alias of ZUSER, is therefore per thread although its base table is not.
    EXPECT_EQ(perThread, 189);
    EXPECT_FALSE(table("ZUSER").perThread);
    EXPECT_FALSE(table("ZGUSER").perThread);
}

// An alias is a second description of the same stored table, so whatever decides how records are
// laid out and sorted must agree with the base table. Only the labels differ, by prefix. The
// per-thread flag is left out of the comparison because USER and ZUSER differ in it.
TEST(Declarations, AliasesShareFileLayoutAndKeys)
{
    for (const auto& alias : data::applicationTables()) {
        if (alias.aliasOf.empty())
            continue;
        SCOPED_TRACE(alias.label);
        const rt::TableDescription& base = table(alias.aliasOf.c_str());
        // An alias must point straight at a real table; a chain of aliases is not allowed.
        EXPECT_TRUE(base.aliasOf.empty());
        EXPECT_EQ(alias.file, base.file);
        EXPECT_EQ(alias.nameInFile, base.nameInFile);
        EXPECT_EQ(alias.driver, base.driver);
        // The sizes must agree before the loop indexes both lists with the same i. The same holds
        // for the keys and for the components of each key further down.
        ASSERT_EQ(alias.fields.size(), base.fields.size());
        for (std::size_t i = 0; i < base.fields.size(); ++i) {
            // The expected label is put together from the alias's own prefix and the base field's
            // name: "AAA15" and "AA15:IDMT" give "AAA15:IDMT".
            EXPECT_EQ(alias.fields[i].label, alias.prefix + ":" + nameAfterColon(base.fields[i].label));
            EXPECT_EQ(alias.fields[i].type, base.fields[i].type);
            EXPECT_EQ(alias.fields[i].size, base.fields[i].size);
            EXPECT_EQ(alias.fields[i].places, base.fields[i].places);
        }
        ASSERT_EQ(alias.keys.size(), base.keys.size());
        for (std::size_t i = 0; i < base.keys.size(); ++i) {
            const auto& a = alias.keys[i];
            const auto& b = base.keys[i];
            EXPECT_EQ(a.label, alias.prefix + ":" + nameAfterColon(b.label));
            EXPECT_EQ(a.unique, b.unique);
            EXPECT_EQ(a.primary, b.primary);
            EXPECT_EQ(a.caseInsensitive, b.caseInsensitive);
            EXPECT_EQ(a.excludeEmpty, b.excludeEmpty);
            ASSERT_EQ(a.components.size(), b.components.size());
            for (std::size_t c = 0; c < a.components.size(); ++c) {
                // Components name their fields by index, which can be compared across the two
                // tables because the loop above has matched the fields position by position.
                EXPECT_EQ(a.components[c].field, b.components[c].field);
                EXPECT_EQ(a.components[c].descending, b.components[c].descending);
            }
        }
    }
}

// Checks each table against itself: labels, sizes, key components and the primary key. The ASSERT
// lines end the whole test, so after one of them fails the remaining tables are not looked at.
TEST(Declarations, LabelsCarryTheirPrefixAndKeysTheirFields)
{
    for (const auto& t : data::applicationTables()) {
        SCOPED_TRACE(t.label);
        const std::string prefix = t.prefix + ":";
        // Fields and keys go into the same set, so a key may not share its label with a field of
        // its table either.
        std::set<std::string> names;
        for (const auto& f : t.fields) {
            // rfind with position 0 tries a match only at the start of the label, so 0 means that
            // the label begins with the prefix and its colon.
            EXPECT_EQ(f.label.rfind(prefix, 0), 0u) << f.label;
            EXPECT_TRUE(names.insert(f.label).second) << f.label << " twice";
            // Text and Decimal fields must state a size and the other types must leave it at zero,
            // which fits fieldBytes, where the width of the other types comes from the type alone.
            const bool sized = rt::isText(f.type) || f.type == rt::FieldType::Decimal;
            EXPECT_EQ(sized, f.size > 0) << f.label;
        }
        int primaries = 0;
        for (const auto& k : t.keys) {
            EXPECT_EQ(k.label.rfind(prefix, 0), 0u) << k.label;
            EXPECT_TRUE(names.insert(k.label).second) << k.label << " twice";
            // The cast is needed because char may be signed; a byte from 0x80 up would then be
            // negative and would pass the comparison. Field labels are not held to this rule,
            // since a few of them contain Cyrillic letters.
            EXPECT_TRUE(std::all_of(k.label.begin(), k.label.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                << k.label << ": key labels are plain letters";
            ASSERT_FALSE(k.components.empty()) << k.label;
            std::set<int> used;
            for (const auto& c : k.components) {
                // A component is an index into the fields of the same table, so it has to stay
                // below their count.
                ASSERT_LT(c.field, t.fields.size()) << k.label;
                // Naming the same field twice in one key would add nothing to its order.
                EXPECT_TRUE(used.insert(c.field).second) << k.label;
            }
            // A primary key has to be unique as well, and a table may have at most one. Having
            // none is allowed: VERSIA, for example, has no keys at all.
            if (k.primary) {
                ++primaries;
                EXPECT_TRUE(k.unique) << k.label;
            }
        }
        EXPECT_LE(primaries, 1);
    }
}

// A table label with the length its record must have, in bytes as recordBytes counts them.
struct RecordLength {
    const char* label;
    std::size_t bytes;
};

class RecordLengths : public testing::TestWithParam<RecordLength> {};

// Runs once for each length listed below. A changed type or size, or a field added or dropped,
// alters the sum; two changes that cancel out, or a mere change of order, do not.
TEST_P(RecordLengths, CountTheDeclaredTypes)
{
    EXPECT_EQ(recordBytes(table(GetParam().label)), GetParam().bytes);
}

// Lengths the system states for its records: the converted layouts, the exchange queue, the
// binary scratch file, the saved copies of the dictionary forms and the dictionary descriptions.
INSTANTIATE_TEST_SUITE_P(
    Stated, RecordLengths,
    testing::Values(RecordLength{"AA15", 4895}, RecordLength{"AA_RO1", 2522}, RecordLength{"AA131", 453},
                    RecordLength{"AA1L", 6470}, RecordLength{"TDOS1", 8263}, RecordLength{"S5RISK", 1259},
                    RecordLength{"R1PROD", 2660}, RecordLength{"S6NSKAT", 1548}, RecordLength{"STAT", 226},
                    RecordLength{"B2", 543}, RecordLength{"FIN", 83}, RecordLength{"FIN2", 793},
                    RecordLength{"BB4X", 8}, RecordLength{"BX", 410}, RecordLength{"BGX", 204},
                    RecordLength{"BB6", 357}, RecordLength{"BB7", 357}, RecordLength{"BB8", 357},
                    RecordLength{"BB9", 512}, RecordLength{"S1OKSM", 450}, RecordLength{"S2OKATO", 260},
                    RecordLength{"S3OKP", 523}, RecordLength{"S3OKOF", 2020}, RecordLength{"S3OKOFG", 512},
                    RecordLength{"S11KFC", 444}, RecordLength{"S11KOPF", 444}, RecordLength{"S11OKPD", 893},
                    RecordLength{"S11OKOGU", 628}, RecordLength{"S11OKVED", 881},
                    RecordLength{"S21OKER", 420}, RecordLength{"S23OKATOR", 415}, RecordLength{"S9GO", 50},
                    RecordLength{"S4VIDD", 633}, RecordLength{"S4VIDDOT", 763}, RecordLength{"S4VIDDOC", 627},
                    RecordLength{"S7ED", 209}, RecordLength{"S7EDG", 152}, RecordLength{"S10SOST", 178},
                    RecordLength{"PPROST", 526}, RecordLength{"SVIZ", 380}, RecordLength{"SMU0", 511},
                    RecordLength{"SMU1", 513}, RecordLength{"SMU2", 515}, RecordLength{"SMU3", 609}),
    [](const testing::TestParamInfo<RecordLength>& info) { return std::string(info.param.label); });

// The number of fields and keys a table must have. It complements the record length, which says
// nothing about keys and cannot tell one long field from two short ones.
struct Layout {
    const char* label;
    std::size_t fields;
    std::size_t keys;
};

class Layouts : public testing::TestWithParam<Layout> {};

TEST_P(Layouts, HaveTheStatedFieldsAndKeys)
{
    const rt::TableDescription& t = table(GetParam().label);
    EXPECT_EQ(t.fields.size(), GetParam().fields);
    EXPECT_EQ(t.keys.size(), GetParam().keys);
}

// The tables listed with no keys, VERSIA, TDOS1 and XASCI, can only be read in record order.
INSTANTIATE_TEST_SUITE_P(Stated, Layouts,
                         testing::Values(Layout{"AA15", 99, 9}, Layout{"AA_RO1", 37, 4},
                                         Layout{"AA131", 12, 4}, Layout{"R1PROD", 40, 5}, Layout{"BB9", 3, 2},
                                         Layout{"VERSIA", 1, 0}, Layout{"TDOS1", 3, 0},
                                         Layout{"XASCI", 1, 0}),
                         [](const testing::TestParamInfo<Layout>& info) {
                             // The label becomes the last part of the test name. GoogleTest
                             // accepts only letters, digits and underscores there and wants each
                             // name once, which the table labels fulfil.
                             return std::string(info.param.label);
                         });

// Finds the longest record among the hospital and region files and expects it to be AA1L with 6470
// bytes. A field added to another of these tables may move the maximum, and then whatever relies
// on this length has to be looked at too.
TEST(Declarations, LongestExchangedRecordIsAA1L)
{
    std::size_t longest = 0;
    std::string label;
    for (const auto& t : data::applicationTables()) {
        // The file check matters: TDOS1 has a longer record, 8263 bytes, but lives in TDOS1.BIN
        // and must not count. The strict comparison keeps the first table on a tie, so an alias
        // cannot displace its base table, which has the lower number.
        if ((t.file == "LPU_MT.TPS" || t.file == "REG_MT.TPS") && recordBytes(t) > longest) {
            longest = recordBytes(t);
            label = t.label;
        }
    }
    EXPECT_EQ(label, "AA1L");
    EXPECT_EQ(longest, 6470u);
}

// Groups the declared tables by file and compares the whole map, so a table in the wrong file
// fails on both sides: it is missing from one set and surplus in another. A file name that is not
// expected fails as well.
TEST(Declarations, FilesHoldTheirTables)
{
    const std::map<std::string, std::set<std::string>> expected = {
        {"BASE_MT.TPS", {std::begin(kDictionaryTables), std::end(kDictionaryTables)}},
        {"LPU_MT.TPS", {std::begin(kHospitalTables), std::end(kHospitalTables)}},
        {"REG_MT.TPS", {std::begin(kRegionTables), std::end(kRegionTables)}},
        {"INV_MT.TPS", {std::begin(kInventoryTables), std::end(kInventoryTables)}},
        {"USER_MT.TPS", {"ZUSER", "ZGUSER"}},
        {"TMP.TPS", {"TMP1", "TMP2", "TMP3"}},
        {"XTEMP.TPS", {"XTEMP"}},
        {"TDOS1.BIN", {"TDOS1"}},
        {"", {"VERSIA", "XASCI"}}, // named by whoever uses them
    };
    std::map<std::string, std::set<std::string>> declared;
    for (const auto& t : data::applicationTables()) {
        // Aliases are left out because they repeat the file of their base table, which
        // AliasesShareFileLayoutAndKeys checks.
        if (t.aliasOf.empty())
            declared[t.file].insert(t.label);
    }
    EXPECT_EQ(declared, expected);
    // Building the set drops repeated labels without notice, so this count would reveal a label
    // entered twice in kDictionaryTables.
    EXPECT_EQ(expected.at("BASE_MT.TPS").size(), 102u);
}

// Several tables share one data file and are told apart by a name inside it. That name is the
// table's label except for the entries below, four of which differ only in the case of their last
// letters; the comparison is case-sensitive.
TEST(Declarations, NameInsideTheFile)
{
    const std::map<std::string, std::string> exceptions = {
        {"AA1OKV", "AA1okv"},
        {"AA1OR", "AA1or"},
        {"AA_RO1OK", "AA_RO1ok"},
        {"AA_RO1OKV", "AA_RO1okv"},
        {"XTEMP", ""},
        {"TDOS1", ""},
        {"XASCI", ""}, // a whole file each
    };
    for (const auto& t : data::applicationTables()) {
        // An alias opens the stored table of its base, so the name is looked up under the base
        // label: AAA15 must carry "AA15".
        const std::string& own = t.aliasOf.empty() ? t.label : t.aliasOf;
        auto it = exceptions.find(own);
        EXPECT_EQ(t.nameInFile, it == exceptions.end() ? own : it->second) << t.label;
    }
}

TEST(Declarations, DriversAndAttributes)
{
    for (const auto& t : data::applicationTables()) {
        SCOPED_TRACE(t.label);
        if (t.label == "XASCI")
            EXPECT_EQ(t.driver, rt::FileDriver::Text);
        else if (t.label == "TDOS1")
            EXPECT_EQ(t.driver, rt::FileDriver::Binary);
        else
            EXPECT_EQ(t.driver, rt::FileDriver::Data);
        // The two state registers and the work tables do not reuse the space of deleted records.
        static const std::set<std::string> noReuse = {"R1REG", "R1REGCI", "TMP1",  "TMP2",
                                                      "TMP3",  "XTEMP",   "TDOS1", "XASCI"};
        // These two attributes are checked on the base tables only; the aliases are passed over.
        if (t.aliasOf.empty()) {
            EXPECT_TRUE(t.createWhenMissing);
            EXPECT_EQ(t.reuseDeletedSpace, noReuse.count(t.label) == 0);
        }
    }
    // Number 172 is TDOS1, the one table with the binary driver, and 66 is AA15, an ordinary data
    // table that carries no driver options.
    EXPECT_EQ(data::driverOptions({172}), "/QUICKSCAN=ON");
    EXPECT_EQ(data::driverOptions({66}), "");
}

// Some field labels contain a Cyrillic letter that looks just like a Latin one. Typed with the
// Latin letter, the label is a different string and a lookup would miss the field, so the exact
// set is pinned here.
TEST(Declarations, CyrillicLettersStandAsSpelled)
{
    const std::set<std::string> expected = {"S2:ОKER",   "S21:ОKER",  "AAR1:ОKER", "AA15:СPO",
                                            "AAA15:СPO", "AOC1:FIOН", "AOC1B:FIOН"};
    std::set<std::string> found;
    for (const auto& t : data::applicationTables()) {
        for (const auto& f : t.fields) {
            // In UTF-8 each byte of a character outside ASCII is 0x80 or higher, so one such byte
            // is enough to pick out the label. The cast keeps the test right where char is signed.
            if (std::any_of(f.label.begin(), f.label.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                found.insert(f.label);
        }
    }
    // Seven labels are expected; AAA15 repeats the one of AA15 because an alias takes over the
    // field names of its base table.
    EXPECT_EQ(found, expected);
}

// The old stored layouts against their known figures: each the table it once was, differing only
// where the old layout differed.
TEST(Declarations, OldLayoutsAreTheirTablesAsTheyWere)
{
    // One old layout: its prefix, the table it belongs to now and its expected figures. A bytes
    // value of 0 means that no length is stated and the old record must be as long as the present
    // one.
    struct Case {
        const char* prefix;
        const char* table;
        std::size_t fields, keys, bytes;
    };
    // Compared with today, AA131O has one key fewer, 3 against 4, at the same 453 bytes, and AA15O
    // is ten bytes shorter, 4885 against 4895, with the same 99 fields.
    for (const Case& c : {Case{"RO1O", "AA_RO1", 37, 4, 2522}, Case{"AA131O", "AA131", 12, 3, 453},
                          Case{"AA15O", "AA15", 99, 9, 4885}, Case{"PROO", "R1PROD", 40, 5, 0},
                          Case{"B9O", "BB9", 3, 2, 0}}) {
        SCOPED_TRACE(c.prefix);
        const rt::TableDescription* old = data::oldLayoutByPrefix(c.prefix);
        const rt::TableDescription* now = data::tableByLabel(c.table);
        // Both pointers are used from here on, so the test has to stop if either lookup finds
        // nothing.
        ASSERT_TRUE(old && now);
        // An old layout has no label of its own and is reached by its prefix, while its file and
        // inner name are those of the present table: it describes the same stored data in an
        // earlier shape.
        EXPECT_EQ(old->label, "");
        EXPECT_EQ(old->file, now->file);
        EXPECT_EQ(old->nameInFile, now->nameInFile);
        EXPECT_TRUE(old->perThread && old->createWhenMissing && old->reuseDeletedSpace);
        EXPECT_EQ(old->fields.size(), c.fields);
        EXPECT_EQ(old->keys.size(), c.keys);
        if (c.bytes)
            EXPECT_EQ(recordBytes(*old), c.bytes);
        else
            EXPECT_EQ(recordBytes(*old), recordBytes(*now));
        for (const auto& k : old->keys)
            EXPECT_TRUE(k.caseInsensitive && k.excludeEmpty) << k.label;
    }
    // Five matches the number of cases above, so an old layout added without a case here makes the
    // test fail.
    EXPECT_EQ(data::oldLayouts().size(), 5u);
    const auto& ro1o = *data::oldLayoutByPrefix("RO1O");
    EXPECT_EQ(ro1o.keys[0].label, "RO1O:KOKPO");
    // The first key of RO1O must accept duplicates. This and the next lines go by position, so the
    // order of the keys in the declaration matters too.
    EXPECT_FALSE(ro1o.keys[0].unique);
    const auto& aa131o = *data::oldLayoutByPrefix("AA131O");
    const auto& kidf = aa131o.keys[0];
    EXPECT_EQ(kidf.label, "AA131O:KIDF");
    EXPECT_TRUE(kidf.primary);
    EXPECT_EQ(kidf.components.size(), 4u);
    const auto& aa15o = *data::oldLayoutByPrefix("AA15O");
    // Finds a field of AA15O by its full label and returns the end iterator when there is none, so
    // the result has to be checked before it is dereferenced.
    const auto named = [&](const std::string& label) {
        return std::find_if(aa15o.fields.begin(), aa15o.fields.end(),
                            [&](const rt::FieldDescription& f) { return f.label == label; });
    };
    ASSERT_NE(named("AA15O:SERNUM"), aa15o.fields.end());
    EXPECT_EQ(named("AA15O:SERNUM")->type, rt::FieldType::String);
    EXPECT_EQ(named("AA15O:SERNUM")->size, 20);
    EXPECT_NE(named("AA15O:СPO"), aa15o.fields.end()); // the Cyrillic С, as in AA15:СPO
    // Old and present layouts are kept apart: a present prefix finds no old layout, and an old
    // prefix finds no present table. Note that the first lookup is given the prefix without a
    // colon and the second with one.
    EXPECT_EQ(data::oldLayoutByPrefix("AA15"), nullptr);
    EXPECT_EQ(data::tableByPrefix("AA15O:"), nullptr);
}

} // namespace
