// The staff positions: the dictionary shape over DS1 in the order users arrange, retired by a
// deletion mark. Away from the centre the list only shows (no insert, delete or marked positions)
// and keeps its up and down buttons, as the positions' order is the users' own.
#include "standards/positions.h"

#include "library/browse/view_browse.h"
#include "library/dictionary/dictionary.h"
#include "library/dictionary/dictionary_registry.h"
#include "library/dictionary/staff_positions.h"
#include "library/globals/globals.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

namespace standards {

namespace {

using lib::FieldKind;

constexpr int Red = 255;

// Away from the centre the show-deleted box goes with the insert and delete buttons.
void hideShowDeleted(lib::ViewBrowse& list, const rt::Event& ev)
{
    if (ev.number != rt::event::OpenWindow || glo::atCentre())
        return;
    rt::Window& w = list.window();
    w.hide(w.controlNumber(lib::dictionaryControl::ShowDeleted));
}

} // namespace

const lib::DictionaryDescription& positions()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "DS1";
        d.rightsArea = "DICT";
        d.browseProcedure = "BRVRACH";
        d.formProcedure = "UPDS1";
        d.browseTitle = "Должности медицинского персонала";
        d.columns = {{"п/п", "DS1:PP", "@n_5"},
                     {"Должность", "DS1:NAME", "@s100"},
                     {"Специальность", lib::specialtyLabel(), "@s250"},
                     {"Комментарий", "DS1:COMM", "@s255"},
                     {"Код", "DS1:COD", "@n_5"},
                     {"Удален", "DS1:DEL", "@s1"}};
        d.colours = {{"DS1:DEL", Red, -1, Red, -1, "DS1:NAME"}};
        d.orders = {{"DS1:KPP", ""}};
        d.levelRule = lib::BrowseLevelRule::ViewOnly;
        d.deletionMark = lib::DeletionMark::Mark;
        d.markField = "DS1:DEL";
        d.showDeletedCaption = "Показать удаленные";
        d.findExpression = lib::positionSearchText();
        d.reorderKey = "DS1:Kpp";
        d.reorderField = "DS1:PP";
        d.upIcon = "UP1.ICO";
        d.downIcon = "DO1.ICO";
        d.hooks.browseEvent = hideShowDeleted;

        d.form.title = "Должность";
        d.form.numbering = {{"DS1:KNUM", "DS1:COD"}, {"DS1:KPP", "DS1:PP"}};
        d.form.fields = {
            {"Код:", "DS1:COD", "@n3b"},           {"П/П:", "DS1:PP", "@n3b"},
            {"Должность:", "DS1:NAME", "@s100"},   {"Специальность:", lib::specialtyLabel(), "@s250"},
            {"Комментарий:", "DS1:COMM", "@s255"}, {"Удален", "DS1:DEL", "", FieldKind::Check}};
        return d;
    }();
    return d;
}

void registerPositions()
{
    lib::registerDictionary(positions);
}

} // namespace standards
