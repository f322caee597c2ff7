// The signatory list "Фамилии и должности" (AOD): the names and positions that sign the acts, kept
// by running number. An act copies the texts when a signatory is picked, so later edits of the list
// change no act. The centre and each hospital add and delete the entries of their own list (in
// their own INV_MT.TPS); a change opens the form for editing at every level.
#include "operations/acts/acts.h"

#include "data/application_tables.h"
#include "data/links/integrity.h"
#include "library/dictionary/dictionary.h"
#include "library/forms/record_form.h"
#include "library/recordops/record_access.h"
#include "runtime/data/table_copy.h"

#include <string>

namespace operations::acts {

namespace {

// A position typed on several lines is stored on one: each line break becomes one blank.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the pair gives one blank, at its line feed
        out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return out;
}

} // namespace

const lib::DictionaryDescription& signatories()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "AOD";
        d.browseProcedure = "BRAOD";
        d.formProcedure = "UPAOD";
        d.browseTitle = "Фамилии и должности";
        d.columns = {
            {"п/п", "AOD:PP", "@n_6"}, {"ФИО", "AOD:FIO", "@s60"}, {"Должность", "AOD:DOL", "@s200"}};
        d.orders = {{"AOD:KPP", "AOD:PP"}};
        d.locator = true;
        d.counter = true;
        d.levelRule = lib::BrowseLevelRule::ViewOnlyAwayFromCentreAndHospital;
        d.levelTestInCallback = false; // the rule refuses what it hides by every road
        d.form.title = "Фамилии и должности";
        d.form.viewRule = lib::ViewRule::None;
        d.form.fields = {{"п/п:", "AOD:PP", "@n_6"},
                         {"ФИО:", "AOD:FIO", "@s60"},
                         {"Должность:", "AOD:DOL", "", lib::FieldKind::Text}};
        d.form.numbering = {{"AOD:KPP", "AOD:PP"}};
        // OK stores a position typed on several lines on one line.
        d.form.update = [] {
            rt::Record& r = lib::tableOf("AOD").record();
            const int position = r.description().fieldIndex("AOD:DOL");
            r.setText(position, oneLine(r.text(position)));
            return data::RIUpdate(data::TableHandle{std::uint16_t(data::tableNumber("AOD"))}, 1);
        };
        return d;
    }();
    return d;
}

} // namespace operations::acts
