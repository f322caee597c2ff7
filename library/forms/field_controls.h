// The controls of described fields (FormField, FormGroup), added to a window in the description's
// order: each field's prompt (when it has one) and its control, a group box where its first field
// stands. The record form and the plain described window build their controls through it.
#pragma once

#include "library/forms/record_form.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {
class Window;
}

namespace lib {

// Buttons, labels and lists stand among the fields without a value of their own.
bool holdsField(const FormField& f);
// The control's name: the description's, else "?" and the field ("?S5:KOD").
std::string controlName(const FormField& f);

// What the field's control shows for a value of the field: a check box "1" when the value is its
// `on`, "0" when it is its `off`, else "1" when the value is set (neither blank nor 0); a choice the
// number of the item the value names (the noChoice item for a blank, 0 for a value of no item);
// any other control the value itself.
std::string controlValue(const FormField& f, std::string_view value);
// The field's value for what its control shows: a check box its `on` or its `off` (blank without
// one); a choice the item's number (blank for the noChoice item); a spin whose picture leaves 0
// blank ("@n2b") a blank for 0; any other control what it shows.
std::string fieldValue(const FormField& f, std::string_view shown);

struct FieldControls {
    std::vector<int> controls;                       // one per field
    std::vector<int> prompts;                        // one per field; 0: none
    std::vector<std::pair<std::string, int>> groups; // the group boxes (or tabs) by name
    std::vector<std::pair<std::string, int>> sheets; // the tab sheets by name

    // The group box of that name; 0 when none.
    int group(std::string_view name) const;
};

// The highest value a spin takes by its picture ("@n3": 999): as many nines as its first run of
// digits says (9999 when it says none).
int spinHigh(const std::string& picture);

// Adds the fields' controls into w, the window being the current container afterwards. An entry
// or a multi-line text without a picture of its own takes entryPicture(field's index) (a text's
// "@S" picture, "@S1000", says how many characters it takes; "" any number). A group that is not
// described, or whose fields do not stand together, is a broken description (std::logic_error).
FieldControls addFieldControls(rt::Window& w, const std::vector<FormField>& fields,
                               const std::vector<FormGroup>& groups,
                               const std::function<std::string(std::size_t)>& entryPicture);

} // namespace lib
