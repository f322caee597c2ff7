// The binding level a form opens for the names its procedure binds.
#include "runtime/expressions/bindings.h"

namespace lib {

void openFormBindingLevel()
{
    rt::currentBindings().openLevel();
}

void closeFormBindingLevel()
{
    rt::currentBindings().closeLevel();
}

} // namespace lib
