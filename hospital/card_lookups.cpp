// The lookups and derived values that the hospital card and the subordinate hospital's card share.
#include "hospital/card_lookups.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/dictionary/hospital_type_code.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/date_time.h"
#include "runtime/values/text.h"

#include <cstdlib>

namespace hospital::card {

// Calls a registered browse in select mode; its response.
long select(const char* procedure)
{
    glo::thread().REQUEST = glo::request::Select;
    glo::thread().RESPONSE = 0;
    lib::callProcedure(procedure);
    return glo::thread().RESPONSE;
}

// The provisional OKPO code of a new record: "x-", the time of day in hundredths of a second plus 1
// and the day of the month, cut to 11 characters.
std::string provisionalOkpo()
{
    const int day = rt::civilDate(rt::today()).day;
    return ("x-" + std::to_string(rt::clockNow()) + std::to_string(day)).substr(0, 11);
}

// The type text of a hospital type: its dotted classification code, a blank and its name; "0" for
// a type that is not found.
std::string typeText(long type)
{
    rt::TableCopy& b2 = tableOf("B2");
    b2.record().clear();
    b2.record().setText("B2:T", std::to_string(type));
    readByKey("B2", "B2:KTYP");
    const std::string name = textOf(b2.record(), "B2:NAME");
    const std::string code = lib::hospitalTypeCode(textOf(b2.record(), "B2:COD"));
    return name.empty() ? code : code + " " + name;
}

// The region lookup on the fields of `p` ("AA1:"): on a choice the region is set and the district
// blanked.
void lookUpRegion(rt::Record& r, const std::string& p)
{
    rt::TableCopy& s2 = tableOf("S2OKATO");
    s2.record().clear();
    s2.record().setText("S2:OKATO1", textOf(r, p + "OKATO1"));
    s2.record().setText("S2:GAI", textOf(r, p + "GAI"));
    s2.record().setText("S2:OKATO2", textOf(r, p + "OKATO2"));
    readByKey("S2OKATO", "S2:KKOD");
    if (select("BRS2OKATO") != 1)
        return;
    r.setText(p + "OKATO1", textOf(s2.record(), "S2:OKATO1"));
    r.setText(p + "GAI", textOf(s2.record(), "S2:GAI"));
    r.setText(p + "OKATO2", "");
    r.setText(p + "RNAME", rt::firstChars(textOf(s2.record(), "S2:NAME"), 40));
    r.setText(p + "RANAME", "");
}

// The district lookup: the region first when none is set; a district of another region changes
// nothing.
void lookUpDistrict(rt::Record& r, const std::string& p)
{
    if (r.integer(r.description().fieldIndex(p + "GAI")) == 0)
        lookUpRegion(r, p);
    if (r.integer(r.description().fieldIndex(p + "GAI")) == 0)
        return;
    rt::TableCopy& s23 = tableOf("S23OKATOR");
    s23.record().clear();
    s23.record().setText("S23:OKATO1", textOf(r, p + "OKATO1"));
    s23.record().setText("S23:GAI", textOf(r, p + "GAI"));
    s23.record().setText("S23:OKATO2", textOf(r, p + "OKATO2"));
    if (select("BRS23OKATOR") != 1 || textOf(s23.record(), "S23:GAI") != textOf(r, p + "GAI"))
        return;
    r.setText(p + "OKATO1", textOf(s23.record(), "S23:OKATO1"));
    r.setText(p + "OKATO2", textOf(s23.record(), "S23:OKATO2"));
    r.setText(p + "RANAME", textOf(s23.record(), "S23:NAME"));
}

// The type lookup: the level code and the type's number.
void lookUpType(rt::Record& r, const std::string& p)
{
    rt::TableCopy& b2 = tableOf("B2");
    b2.record().clear();
    b2.record().setText("B2:T", textOf(r, p + "TLPU"));
    readByKey("B2", "B2:KTYP");
    if (select("BRB2") != 1)
        return;
    r.setText(p + "ULPU", textOf(b2.record(), "B2:U"));
    r.setInteger(r.description().fieldIndex(p + "TLPU"), std::atol(textOf(b2.record(), "B2:T").c_str()));
}

// The region's name read again from its record.
void readRegionName(rt::Record& r, const std::string& p)
{
    rt::TableCopy& s2 = tableOf("S2OKATO");
    s2.record().clear();
    s2.record().setText("S2:OKATO1", textOf(r, p + "OKATO1"));
    s2.record().setText("S2:GAI", textOf(r, p + "GAI"));
    readByKey("S2OKATO", "S2:KKOD");
    r.setText(p + "RNAME", rt::firstChars(textOf(s2.record(), "S2:NAME"), 40));
}

} // namespace hospital::card
