// The equipment standards proper: the record forms of the kinds of help, units and device-kind
// rows ("UPBB91", "UPBB92", "UPBB94", called by name on the caller's thread) and the centre's tree
// of them ("TRSTD").
#pragma once

namespace standards {

void registerStandardForms();
// The tree and the forms it opens.
void registerStandardsTree();

} // namespace standards
