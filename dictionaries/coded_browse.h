// What the browses written as code on the library's classes (the classifiers with two lists, the
// incident categories) share with the dictionary shape: their tables open for the window's life,
// the request and response protocol, and the common level rule.
#pragma once

#include "data/directory/open_tables.h"
#include "data/directory/table_directory.h"
#include "library/dictionary/dictionary.h"
#include "library/forms/update_form.h"
#include "library/globals/globals.h"
#include "runtime/windows/window.h"

#include <exception>
#include <string>
#include <vector>

namespace dict {

using data::OpenTables;

// A browse's own UpdateForm for the request and response protocol: Init at once, and at the end
// Kill, which hands RS to GLO:RESPONSE. Declared before the window, so that it outlives it.
class BrowseProtocol {
public:
    BrowseProtocol() { form_.Init(); }
    ~BrowseProtocol()
    {
        form_.W = nullptr; // the window has closed by now
        form_.Kill();
    }
    BrowseProtocol(const BrowseProtocol&) = delete;
    BrowseProtocol& operator=(const BrowseProtocol&) = delete;
    lib::UpdateForm& form() { return form_; }

private:
    lib::UpdateForm form_;
};

// Away from "CENTER": insert and delete hidden, the change button reads "Просмотр".
inline void commonLevelRule(rt::Window& w, int insert, int change, int erase)
{
    if (glo::atCentre())
        return;
    w.hide(insert);
    w.hide(erase);
    w.setText(change, "Просмотр");
}

} // namespace dict
