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

using BrowseProtocol = lib::WindowProtocol;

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
