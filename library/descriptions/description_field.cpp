/*
 * Serves two events of a record form: the window's opening, which fills the folder label, and the
 * file button, which runs the pick and stores the chosen name in the record. Other events are left
 * to the form by returning false.
 */
#include "library/descriptions/description_field.h"

#include "library/descriptions/description_files.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "runtime/data/record_buffer.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace lib {

bool descriptionFileEvent(RecordForm& form, const rt::Event& ev, const DescriptionFileField& f)
{
    rt::Window& w = form.window();
    const std::string folder = glo::process().PATHIMAGE;
    if (ev.number == rt::event::OpenWindow) {
        if (!f.folderText.empty())
            w.setText(w.controlNumber(f.folderText), folder);
        return false;
    }
    // Control 0 is ruled out first, so an event without a control cannot match a button lookup
    // that gives 0.
    if (ev.number != rt::event::Accepted || ev.control == 0 || ev.control != w.controlNumber(f.button))
        return false;
    // The window's entries go into the record first; otherwise showRecord below would redraw over
    // them with older values.
    form.takeFields();
    std::string name;
    form.record().text(f.field, name);
    name = std::string(rt::clip(name));
    if (PickDescriptionFile(folder, name,
                            {.width = f.width, .outsideSecondLine = f.folderOnSecondLine ? folder : name}))
        form.record().setText(f.field, name);
    form.showRecord();
    w.select(ev.control);
    return true;
}

} // namespace lib
