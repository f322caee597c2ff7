// The spheres of application of the register of medical devices (R1CP): a small dictionary of a
// code, a name and a description, edited at exactly "CENTER" under the "DICT" right. Its list
// BRR1CP is also the register entry form's lookup of a sphere.
#include "catalogue/catalogue_procedures.h"

#include "library/dictionary/dictionary.h"

namespace catalogue {

const lib::DictionaryDescription& spheres()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "R1CP";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRR1CP";
        d.formProcedure = "UPR1CP";
        d.browseTitle = "Сферы применения";
        d.columns = {{"Код", "CP:KOD", "@s4"}, {"Название", "CP:NAME", "@s255"}};
        d.orders = {{"CP:KNUM", "CP:KOD"}};
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.levelTestInCallback = true; // away from exactly "CENTER" only a change reaches the form
        d.form.title = "Сфера применения";
        d.form.viewRule = lib::ViewRule::Level;
        d.form.fields = {{"Код риска:", "CP:KOD", "@S4"},
                         {"Название:", "CP:NAME", "@S255"},
                         {"Описание:", "CP:MES", "", lib::FieldKind::Text}};
        return d;
    }();
    return d;
}

} // namespace catalogue
