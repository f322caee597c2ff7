// The lookups and derived values that the hospital card (AA1) and the subordinate hospital's card
// (AA10) share, on the fields of either record named by its prefix ("AA1:", "AA10:"): the type,
// the region and the district, the type text and the provisional OKPO code of a new record. The
// pickers are called by name in select mode; the region's and district's rules are those of both
// cards.
#pragma once

#include "library/recordops/record_access.h"

#include <string>

namespace hospital::card {

// The buffer helpers of the library, under this folder's names.
using lib::bufferText;
using lib::handleOf;
using lib::readByKey;
using lib::setBuffer;
using lib::tableOf;
using lib::textOf;

// Calls a registered picker with GLO:REQUEST 4; its response.
long select(const char* procedure);

// "x-", the time of day in hundredths of a second plus 1 and the day of the month, cut to 11.
std::string provisionalOkpo();
// The hospital type's dotted classification code, a blank and its name; "0" when it is not found.
std::string typeText(long type);

// BRB2: the type's level code and number.
void lookUpType(rt::Record& r, const std::string& prefix);
// BRS2OKATO: the region set, the district and its name blanked.
void lookUpRegion(rt::Record& r, const std::string& prefix);
// BRS23OKATOR: the region first when none is set; a district of another region changes nothing.
void lookUpDistrict(rt::Record& r, const std::string& prefix);
// The region's name read again from its record.
void readRegionName(rt::Record& r, const std::string& prefix);

} // namespace hospital::card
