// The risk classes of medical devices (table S5RISK): the worked example of the dictionary shape,
// a plain code typed by the user, edited at the centre under the "DICT" right.
#include "dictionaries/dictionary_procedures.h"

#include "library/dictionary/dictionary.h"

namespace dict {

const lib::DictionaryDescription& riskClasses()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "S5RISK";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRS5RISK";
        d.formProcedure = "UPS5RISK";
        d.browseTitle = "Степень риска";
        d.columns = {{"Код", "S5:KOD", "@s4"}, {"Степень риска", "S5:NAME", "@s255"}};
        d.orders = {{"S5:KNUM", "S5:KOD"}};
        d.form.title = "Степень риска";
        d.form.fields = {{"Код риска:", "S5:KOD", "@S4"},
                         {"Название:", "S5:NAME", "@S255"},
                         {"Описание:", "S5:MES", "", lib::FieldKind::Text}};
        d.form.helpId = "UpS5RISK";
        return d;
    }();
    return d;
}

void BRS5RISK()
{
    lib::runDictionaryBrowse(riskClasses());
}

} // namespace dict
