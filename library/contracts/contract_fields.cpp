/*
 * Lists the contract terms as form fields and pairs each calendar button with the date it fills.
 */
#include "library/contracts/contract_fields.h"

namespace lib {

std::vector<FormField> contractTermsFields()
{
    return {
        {.prompt = "Номер договора:", .field = "AA17:ND", .picture = "@s50"},
        {.prompt = "Дата начала договора:", .field = "AA17:DN", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDN", .beside = true},
        {.prompt = "Срок действия договора:", .field = "AA17:DK", .picture = "@d6.b"},
        {.prompt = "...", .kind = FieldKind::Button, .name = "?BDK", .beside = true},
        {.prompt = "Стоимость договора:", .field = "AA17:CENA", .picture = "@n-15.2"},
        {.prompt = "Содержание:", .field = "AA17:MES", .kind = FieldKind::Text},
    };
}

std::vector<FormDateButton> contractDateButtons()
{
    // The button names must equal the `.name` values in contractTermsFields, since the name is
    // what ties a button there to its date field here.
    return {{"?BDN", "AA17:DN"}, {"?BDK", "AA17:DK"}};
}

} // namespace lib
