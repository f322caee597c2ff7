// The workplace form: the dictionary shape's form over BB3 without numbering (an insert is added on
// OK, a code in use refused by the unique key), read-only away from the centre or for a view.
#include "standards/workplaces.h"

#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"

namespace standards {

const lib::DictionaryDescription& workplaceForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "BB3";
        d.rightsArea = "DICT";
        d.formProcedure = "UPBB3";
        d.form.title = "Редактирование файла BB3 File";
        d.form.viewRule = lib::ViewRule::LevelOrView;
        d.form.fields = {{"РМ:", "BB3:RM", "@n04"},
                         {.field = "BB3:NAME", .picture = "@s150", .beside = true}};
        return d;
    }();
    return d;
}

void registerWorkplaces()
{
    lib::registerDictionary(workplaceForm);
}

} // namespace standards
