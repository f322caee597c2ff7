// The editors of a settings store: the parameter list (PropertyList) over the store's table PROP
// and the form of one parameter (PropertyForm). Prop with the verb "EDIT" opens the list once
// installStoreEditors has run. Secrets (PASSW, the password inside SERVER) are shown masked and go
// to the clipboard masked; the password entry never shows the stored password.
#pragma once

#include <functional>
#include <string>

namespace lib {

// The parameter list over the parameter table named (".../yarven.G\!PROP"); runs on the calling
// thread until the window closes.
void PropertyList(const std::string& propTable);

// The form of the parameter in the thread's PROPS buffer, by GLO:REQUEST; answers in GLO:RESPONSE.
void PropertyForm();

// Makes Prop "EDIT" open PropertyList; called once at program start.
void installStoreEditors();

// The formula editor that the form's "Формула" button opens: (mode, second parameter, text,
// caption) -> the edited text. Until one is installed the button is disabled.
using FormulaEditorFunction = std::function<std::string(const std::string&, const std::string&,
                                                        const std::string&, const std::string&)>;
void setFormulaEditor(FormulaEditorFunction editor);
// The formula editor installed; empty until one is. Other windows of the reports open it through
// this as well.
const FormulaEditorFunction& installedFormulaEditor();

} // namespace lib
