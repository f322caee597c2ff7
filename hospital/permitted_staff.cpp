// The medical staff permitted to use a device: the list "SELAA13" of the persons that AA132 links
// to the device in the AA15 buffer, by surname, name and patronymic, from which a caller picks one
// (the person in the AA13 buffer, the link in the AA132 buffer). It edits nothing.
#include "hospital/hospital_procedures.h"
#include "hospital/usage_records.h"

#include "library/dictionary/dictionary.h"

namespace hospital {

namespace {

lib::DictionaryDescription permittedStaff()
{
    lib::DictionaryDescription d;
    d.table = "AA132";
    d.lookupTables = {"AA13", "AA131", "AA15"};
    d.browseProcedure = "SELAA13";
    d.browseTitle = "Медицинский персонал использующий это МИ";
    d.columns = {{"Фамилия", "AA13:FIO", "@s50"},
                 {"Имя", "AA13:IM", "@s30"},
                 {"Отечество", "AA13:OTECH", "@s30"},
                 {"Идентификационный номер (код) врача", "AA13:IDV", "@s20"},
                 {.header = "Уникальный индекс MT", .field = "AA132:IDMT", .picture = "@s40", .hidden = true},
                 {.header = "Уник. код", .field = "AA132:IDU", .picture = "@s40", .hidden = true}};
    d.lookups = {{"AA13", "AA13:KNUM", {{"AA13:IDU", "AA132:IDU"}}}};
    d.orders = {{.key = "AA132:KIDMAT",
                 .range = {{"AA132:IDMT", [] { return deviceId(); }}},
                 .queueSort = {1, 2, 3}}};
    d.loadAll = true;
    d.levelRule = lib::BrowseLevelRule::None;
    d.levelTestInCallback = false;
    d.editButtons = false;
    d.closeCaption = "Отменить";
    // Nothing is edited here: a change asked of the list (a double click outside select mode) opens
    // nothing.
    d.hooks.form = [] {};
    return d;
}

} // namespace

void SELAA13()
{
    lib::runDictionaryBrowse(permittedStaff());
}

} // namespace hospital
