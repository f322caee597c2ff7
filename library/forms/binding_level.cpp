// The binding level a form opens for the names its procedure binds. Kept apart from the form's
// other sources: the evaluator's and the program threads' headers both declare rt::Procedure.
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
