// A small standard equipment table for the equipment-table windows: hospital types, department and
// device kinds, the standard departments of type 1 with their levels, kinds and quantities, two
// regions and three agencies.
#pragma once

#include "region/tests/region_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace regiontest {

// Seeds the standard that the windows copy from, and supplies row builders and readers for the
// tables they copy into. The standard is a chain of joins: B2P gives a type's department an id,
// B2M lists levels under that id, LOV lists kinds for a type and department, and LM holds the
// quantity for a pair of level and kind. F12, F121, F13 and F131 repeat this chain for an owner's
// own table, with F11 above them. SetUp here puts nothing into the F tables, so a test seeds the
// rows it needs before it starts a window.
class EquipmentTables : public RegionFixture {
protected:
    void SetUp() override
    {
        // The base class sets up first, because the seeding below relies on what it prepares.
        RegionFixture::SetUp();
        seed("AA_R1", {{{"AAR1:GAI", "77"}, {"AAR1:NAME", "Москва"}},
                       {{"AAR1:GAI", "78"}, {"AAR1:NAME", "Санкт-Петербург"}}});
        seed("S11OKOGU", {agency("13210", "Минздрав", "3", "0"), agency("13100", "Малое ведомство", "3", "0"),
                          agency("13220", "Раздел", "2", "0"), agency("13230", "Невыбираемое", "3", "1")});
        // The windows show a code as its pairs of digits without leading zeros, dropping the
        // trailing zero pairs: 01020000 becomes "1.2". Type 3 has B2:NS set, so an attempt to add
        // it is refused.
        seed("B2",
             {type("1", "01000000", "Больница", "0", "0"), type("2", "01020000", "Поликлиника", "1", "0"),
              type("3", "02000000", "Группа типов", "0", "1")});
        // Department kind 30 carries the deletion mark, and the tests expect it to be absent from
        // the list of kinds on offer.
        seed("BB5", {{{"B5:KOD", "10"}, {"B5:NAME", "Хирургия"}},
                     {{"B5:KOD", "20"}, {"B5:NAME", "Терапия"}},
                     {{"B5:KOD", "30"}, {"B5:NAME", "Старое"}, {"B5:DEL", "1"}}});
        // BB4:PRMI drives the ?PR filter of the kinds window: 100 and 300 pass it, 200 does not.
        seed("BB4", {{{"BB4:V", "100"}, {"BB4:NAME", "Аппарат ИВЛ"}, {"BB4:PRMI", "1"}},
                     {{"BB4:V", "200"}, {"BB4:NAME", "Тонометр"}, {"BB4:PRMI", "0"}},
                     {{"BB4:V", "300"}, {"BB4:NAME", "Электрокардиограф"}, {"BB4:PRMI", "1"}}});
        // Only type 1 has standard departments, which makes type 2 the case with nothing to copy.
        seed("B2P", {{{"B2P:T", "1"}, {"B2P:KOD", "10"}, {"B2P:ID", "S10"}},
                     {{"B2P:T", "1"}, {"B2P:KOD", "20"}, {"B2P:ID", "S20"}}});
        // Labels are padded on the left to four characters so that text order equals numeric
        // order: "   5" sorts before "  10".
        seed("B2M", {{{"B2M:ID", "S10"}, {"B2M:MAX", "  10"}, {"B2M:IDM", "M1"}},
                     {{"B2M:ID", "S10"}, {"B2M:MAX", "  50"}, {"B2M:IDM", "M2"}},
                     {{"B2M:ID", "S20"}, {"B2M:MAX", "   5"}, {"B2M:IDM", "M3"}}});
        // The standard's kind 999 is not in the dictionary: it is skipped.
        seed("LOV", {{{"LOV:TLPU", "1"}, {"LOV:KOD", "10"}, {"LOV:VID", "100"}, {"LOV:ID", "L1"}},
                     {{"LOV:TLPU", "1"}, {"LOV:KOD", "10"}, {"LOV:VID", "999"}, {"LOV:ID", "L2"}},
                     {{"LOV:TLPU", "1"}, {"LOV:KOD", "20"}, {"LOV:VID", "200"}, {"LOV:ID", "L3"}},
                     {{"LOV:TLPU", "1"}, {"LOV:KOD", "10"}, {"LOV:VID", "300"}, {"LOV:ID", "L4"}}});
        // Kind 100 gets 2 at M1 and 4 at M2, while kind 300 has a row at M2 alone. Copying type 1
        // therefore yields four quantities, counting the one for L3.
        seed("LM", {{{"LM:IDM", "M1"}, {"LM:IDV", "L1"}, {"LM:KOL", "2"}},
                    {{"LM:IDM", "M2"}, {"LM:IDV", "L1"}, {"LM:KOL", "4"}},
                    {{"LM:IDM", "M3"}, {"LM:IDV", "L3"}, {"LM:KOL", "1"}},
                    {{"LM:IDM", "M2"}, {"LM:IDV", "L4"}, {"LM:KOL", "7"}}});
    }

    static Values agency(const std::string& code, const std::string& name, const std::string& level,
                         const std::string& notSelectable)
    {
        return {{"S11U:OKOGU", code}, {"S11U:NAME", name}, {"S11U:LVL", level}, {"S11U:NS", notSelectable}};
    }
    static Values type(const std::string& t, const std::string& code, const std::string& name,
                       const std::string& level, const std::string& notSelectable)
    {
        return {
            {"B2:T", t}, {"B2:COD", code}, {"B2:NAME", name}, {"B2:LVL", level}, {"B2:NS", notSelectable}};
    }
    // The mode is empty for a region's table and "1" for an agency's.
    static Values hospitalType(const std::string& owner, const std::string& t, const std::string& name,
                               const std::string& mode = {})
    {
        return {{"F11:R", owner}, {"F11:T", t}, {"F11:NAME", name}, {"F11:PRV", mode}};
    }
    static Values department(const std::string& owner, const std::string& t, const std::string& d,
                             const std::string& name, const std::string& id)
    {
        return {{"F12:R", owner}, {"F12:T", t}, {"F12:D", d}, {"F12:NAME", name}, {"F12:ID", id}};
    }
    static Values kind(const std::string& owner, const std::string& t, const std::string& d,
                       const std::string& v, const std::string& name, const std::string& id)
    {
        return {{"F13:R", owner}, {"F13:T", t},       {"F13:D", d},
                {"F13:V", v},     {"F13:NAME", name}, {"F13:ID", id}};
    }
    // The first argument must equal the F12:ID of the department. Departments that carry the same
    // id share these rows.
    static Values level(const std::string& id, const std::string& label, const std::string& levelId)
    {
        return {{"F121:ID", id}, {"F121:MAX", label}, {"F121:IDM", levelId}};
    }
    // F131:ID holds the level's F121:IDM and F131:IDV the kind's F13:ID, so both of those rows
    // should be seeded with matching ids.
    static Values quantity(const std::string& levelId, const std::string& kindId, const std::string& n)
    {
        return {{"F131:ID", levelId}, {"F131:IDV", kindId}, {"F131:KOL", n}};
    }

    // The stored rows of the equipment tables, as "field|field|...".
    static std::vector<std::string> types()
    {
        return stored("F11", "F11:KTYP", {"F11:R", "F11:T", "F11:NAME", "F11:PRV"});
    }
    static std::vector<std::string> departments()
    {
        return stored("F12", "F12:KTYP", {"F12:R", "F12:T", "F12:D", "F12:NAME", "F12:ID"});
    }
    static std::vector<std::string> levels()
    {
        return stored("F121", "F121:KID", {"F121:ID", "F121:MAX", "F121:IDM"});
    }
    // F13:ID is left out because a copied kind receives a new id that a test cannot predict.
    static std::vector<std::string> kinds()
    {
        return stored("F13", "F13:KNAME", {"F13:R", "F13:T", "F13:D", "F13:V", "F13:NAME"});
    }
    // Quantities as "level id|kind name|quantity" (the kind's row ids are new ids).
    static std::vector<std::string> quantities()
    {
        auto out = std::make_shared<std::vector<std::string>>();
        // Both tables are read inside one onThread call through storedHere, and the shared vector
        // carries the rows out of it.
        onThread([out] {
            for (const std::string& q :
                 storedHere("F131", "F131:KIDV", {"F131:IDV", "F131:ID", "F131:KOL"})) {
                const auto bar = q.find('|');
                const std::string id = q.substr(0, bar);
                std::string name;
                // The kind's id is replaced by its owner and name, so K1 with M1 and 2 reads
                // "77|Аппарат ИВЛ|M1|2". A quantity whose kind is gone keeps an empty name and
                // still appears as "|M1|2", so leftovers show up in a comparison.
                for (const std::string& k : storedHere("F13", "F13:KID", {"F13:ID", "F13:R", "F13:NAME"}))
                    if (k.substr(0, k.find('|')) == id)
                        name = k.substr(k.find('|') + 1);
                out->push_back(name + "|" + q.substr(bar + 1));
            }
        });
        // The rows come in the order of the kind ids, which are new on each copy, so sorting makes
        // the result comparable.
        std::sort(out->begin(), out->end());
        return *out;
    }
};

} // namespace regiontest
