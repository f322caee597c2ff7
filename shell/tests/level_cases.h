// The menus' tests by level: what each installation level shows, combined with the menu variant
// (GLO:MENU 0 or 1) and with the group's administrative right (ZGU:PROD blank or "1").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leveltest {

// What the level alone decides.
struct LevelRow {
    const char* level;
    const char* visibleTops;
    bool purposeShown;   // ?N19 "Назначение" with its separator ?N19X
    bool hospitalSwitch; // ?RLP1 and ?RLP2
    bool batchWithRight; // ?CYCL and ?CYCS when ZGU:PROD is not blank
};

inline const LevelRow LevelRows[] = {
    {"LPU", "FILEMENU OT DIC CURLPU SERVIC EDITMENU WIND HLP", false, true, false},
    {"REGION", "FILEMENU OT DIC ALLLPU SERVIC EDITMENU WIND HLP", false, true, false},
    // REGION1 is reached only through the switch; on its own the level step leaves the layout.
    {"REGION1", "FILEMENU OT DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP", false, true, false},
    {"CENTER", "FILEMENU OT DC DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP", true, false, true},
    {"CENTER1", "FILEMENU OT DIC ALLLPU CURLPU SERVIC EDITMENU WIND HLP", true, false, true},
};

struct LevelCase {
    LevelRow row;
    long menu;
    const char* prod;
};

// Every level with both menu variants and with and without the right.
inline std::vector<LevelCase> levelCases()
{
    std::vector<LevelCase> cases;
    for (const LevelRow& row : LevelRows)
        for (long menu : {0L, 1L})
            for (const char* prod : {"", "1"})
                cases.push_back({row, menu, prod});
    return cases;
}

inline std::string levelCaseName(const ::testing::TestParamInfo<LevelCase>& info)
{
    return std::string(info.param.row.level) + "_Menu" + std::to_string(info.param.menu) +
           (*info.param.prod != 0 ? "_Prod" : "_NoProd");
}

} // namespace leveltest
