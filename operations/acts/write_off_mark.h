// The device card's write-off mark kept with the write-off certificates: a certificate's add,
// change or delete and the card's write-off date (AA15:DSBAL) are written in one transaction over
// both data files, and a device another certificate has written off meanwhile is refused.
#pragma once

namespace operations::acts {

// The key snapshot of the certificate form, and the device and date the certificate had then.
void rememberWriteOff();
// The form's add on OK: the certificate in the AKTS buffer added and its device marked written off
// on the certificate's date. 0 done; 1 the add failed (the form shows warning 14); 2 refused or
// failed and told ("Уже списан!", or the warning of the failed step).
int addWriteOff();
// The form's write of a changed certificate: a changed device moves the mark from the old card to
// the new one, a changed date moves the card's date with it. 0 done; 1 failed and told.
int changeWriteOff();
// The form's delete: the certificate deleted and its device's mark cleared. 0 done; 1 failed and told.
int deleteWriteOff();

} // namespace operations::acts
