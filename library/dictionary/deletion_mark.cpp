#include "library/dictionary/deletion_mark.h"

#include "library/checked/checked_steps.h"
#include "library/dialogs/text_window.h"
#include "library/globals/globals.h"
#include "library/rights/check_right.h"
#include "library/warnings/standard_warning.h"
#include "runtime/data/table_copy.h"
#include "runtime/values/text.h"

namespace lib {

int MarkDeleted(rt::TableCopy& t, int markField, const std::string& rightsArea, const std::string& question,
                const std::function<int()>& onNo)
{
    // Marking is a change of the dictionary: it needs the area's right as the form's delete does.
    long probe = glo::request::Insert;
    if (!rightsArea.empty() && CHECKRIGHT(rightsArea, probe) == 0)
        return 0;
    if (rt::clip(t.record().text(markField)) == "1")
        return 0;
    if (YesNo(question, "Подтвердите удаление") != "1")
        return onNo ? onNo() : 0;
    t.record().setText(markField, "1");
    if (t.put() != 0) {
        StandardWarning(15, checkedTableName(t), "");
        return 0;
    }
    return 1;
}

} // namespace lib
