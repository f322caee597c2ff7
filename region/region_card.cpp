// The card of a region of the federation (UPAA_R1), opened from the equipment tree by regions: its
// codes, administrative centre and name, with the look-up of the region classifier. Only the
// federal centre keeps more than one region.
#include "region/region_procedures.h"

#include "data/directory/thread_tables.h"
#include "data/links/integrity.h"
#include "data/tables/AA_R1.h"
#include "library/browse/read_error.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"

namespace region {

namespace {

lib::FormDescription cardDescription()
{
    using lib::FieldKind;
    lib::FormDescription d;
    d.table = "AA_R1";
    d.lookupTables = {"S2OKATO"};
    d.viewRule = lib::ViewRule::None;
    d.fields = {
        {.prompt = "Код ОКАТО:", .field = "AAR1:OKATO1", .picture = "@S2"},
        {.prompt = "Код ГАИ:", .field = "AAR1:GAI", .picture = "@n3", .beside = true},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BUTTON1", .beside = true},
        {.prompt = "Административный центр:", .field = "AAR1:CENTR", .picture = "@S100"},
        {.prompt = "Регион:", .field = "AAR1:NAME", .picture = "@S150"},
        {.prompt = "Код ОКАТО ао:", .field = "AAR1:OKATO2", .picture = "@S3"},
    };
    // The region list opens at the card's codes; a choice takes the region's codes, name and
    // centre.
    d.lookupRules = {{"?BUTTON1",
                      "BRS2OKATO",
                      "S2OKATO",
                      {{"S2:OKATO1", "AAR1:OKATO1"}, {"S2:GAI", "AAR1:GAI"}},
                      {{"AAR1:GAI", "S2:GAI"},
                       {"AAR1:OKATO1", "S2:OKATO1"},
                       {"AAR1:OKATO2", "S2:OKATO2"},
                       {"AAR1:NAME", "S2:NAME"},
                       {"AAR1:CENTR", "S2:CENTR"}}}};
    d.update = [] { return data::RIUpdate(AA_R1::table, 1); };
    d.erase = [] { return data::RIDelete(AA_R1::table); };
    d.snapshot = [] { data::RISnap("AA_R1"); };
    return d;
}

class RegionCard final : public lib::RecordForm {
public:
    RegionCard() : RecordForm(cardDescription()) {}

protected:
    // Away from the federal centre a region that already has its record adds no other.
    bool primeInsert() override
    {
        if (!glo::atCentre()) {
            // A count that failed (and was told) adds no region either.
            const rt::DataResult<std::int64_t> regions = lib::countOrTell(table());
            if (!regions || *regions > 0) {
                RS = 2;
                return false;
            }
        }
        return RecordForm::primeInsert();
    }
};

} // namespace

void UPAA_R1()
{
    RegionCard().run();
}

} // namespace region
