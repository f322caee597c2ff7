// The device catalogue and its registers: the enterprises (card, twin card, OKVED codes, the
// selection list) and the spheres of application of the register of medical devices, registered by
// name for the frame's menu, the call by name and the lookups of other windows. The program's
// installation registers them (installationPart).
#pragma once

#include <string>

namespace lib {
struct DictionaryDescription;
struct InstallationPart;
} // namespace lib

namespace catalogue {

// Registers the folder's procedures by name.
void registerCatalogueProcedures();
// The folder's share of the program's installation.
lib::InstallationPart installationPart();

// The enterprise card UPP1PRED (P1PRED) and its twin UPAPRED (APRED, without the deletion mark and
// the replacing enterprise), the form of an enterprise's OKVED code UPP5OKVED, and the selection
// list BRAPRED "Все предприятия" of the enterprises not marked deleted.
const lib::DictionaryDescription& enterpriseForm();
const lib::DictionaryDescription& enterpriseTwinForm();
const lib::DictionaryDescription& okvedForm();
const lib::DictionaryDescription& enterpriseSelection();

// The state register of medical devices BRR1REG "Госреестр МИ"; its entry form UPR1REG is called
// by name.
const lib::DictionaryDescription& registerOfDevices();
// The entry form UPR1REG of the register, called by name.
const lib::DictionaryDescription& registerEntryForm();

// The spheres of application: the list BRR1CP "Сферы применения" and the form UPR1CP.
const lib::DictionaryDescription& spheres();

// The certificate form UPPP1SERT.
const lib::DictionaryDescription& certificateFormDescription();
// Its lists' forms: the yearly output UPPP5GOBJEM and the supply price UPPP3UPOST.
const lib::DictionaryDescription& yearlyOutputForm();
const lib::DictionaryDescription& supplyPriceForm();

// The device catalogue BRPRODSERT "Медицинские изделия" (also the product lookup, request 4).
void BRPRODSERT();
// The text of a product's codifier link: the five codes with 2, 2, 2, 3 and 3 digits joined by
// "." ("01.02.03.004.005"); blank for class 0.
std::string classifierCode(long cla, long pcla, long gru, long pgru, long typ);

// The caller code of the certificate form (1 the catalogue: the product fixed, 2 the enterprises
// window: the enterprise fixed, 0 neither), set by its caller just before the call and taken by the
// form, so that it applies to that one call of the calling thread.
void setCertificateCaller(int code);
int takeCertificateCaller();
// The code without taking it, for the form's steps before it opens.
int peekCertificateCaller();

} // namespace catalogue
