// The device card "UPAA15" over AA15: the controls of its fixed top block and of its nine tabs, as
// the form's description. The card's behaviour is in device_card.cpp.
#pragma once

#include "library/forms/record_form.h"

#include <vector>

namespace hospital::device_card {

// The card's fields in the order they stand: the name, the catalogue block, then the tabs
// "Регистрация и учет", "Эксплуатационные данные", "Журнал работ", "Расходные материалы",
// "Метрология", "Персонал", "Инциденты", "Работы и услуги", "Драгметаллы".
std::vector<lib::FormField> cardFields();
// The catalogue block, the tab sheet's tabs and the boxes on them.
std::vector<lib::FormGroup> cardGroups();

} // namespace hospital::device_card
