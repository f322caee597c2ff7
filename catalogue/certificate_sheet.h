// The certificate form's own part beside its description: the enterprise and product buttons, the
// warranty service list, and the kinds of activity of the certificate with the licences they rest on.
#pragma once

namespace rt {
class Record;
}

namespace catalogue {

// The certificate form with its lists, run as the form procedure "UPPP1SERT".
void runCertificateForm();

// The risk class of the certificate's product from the product's device kind; blank without one.
void defaultCertificateRisk(rt::Record& certificate);

} // namespace catalogue
