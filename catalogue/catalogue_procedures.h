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

// The forms of what belongs to an enterprise, called by name: its licences UPP1LIZ with their
// suspensions UPP1LIZD, its description files UPP2IMAGE and its yearly turnover UPP4GOBOROT.
const lib::DictionaryDescription& licenceForm();
const lib::DictionaryDescription& suspensionForm();
const lib::DictionaryDescription& descriptionFileForm();
const lib::DictionaryDescription& turnoverForm();

// The enterprises window BRPREDSERT "Предприятия" (GLO:REQUEST 4: choose an enterprise into P1PRED).
void BRPREDSERT();

// The spheres of application: the list BRR1CP "Сферы применения" and the form UPR1CP.
const lib::DictionaryDescription& spheres();

// The product card UPR1PROD (R1PROD) and its twin UPAPROD1 (APROD, without the replacing product,
// the implant and single-use marks and the deletion mark), and the selection list BRAPROD1
// "Выбрать изделие" of the products not marked deleted.
const lib::DictionaryDescription& productForm();
const lib::DictionaryDescription& productTwinForm();
const lib::DictionaryDescription& productSelection();

// The forms of a product's detail records, called by name with the product in the R1PROD buffer:
// description files UPR2IMAGE, items of a set UPR2COMPL, medical services UPR2PMU, characteristic
// values UPR1X, consumables UPRASH and built-in measuring instruments UPR2CIZM.
const lib::DictionaryDescription& imageForm();
const lib::DictionaryDescription& componentForm();
const lib::DictionaryDescription& serviceForm();
const lib::DictionaryDescription& characteristicForm();
const lib::DictionaryDescription& consumableForm();
const lib::DictionaryDescription& instrumentForm();

// The certifying organisations: the list BRP2ORGAN "Все предприятия" with its card UPPP2ORGAN
// (P2ORGAN), and the form UPP5OKVEDO of an organisation's OKVED code.
const lib::DictionaryDescription& certifyingOrganisations();
const lib::DictionaryDescription& organisationOkvedForm();

// The dictionaries of supply prices: BRS9PC/UPS9PC "Признаки цены", BRSVAL/UPSVAL "Валюта" and
// BRS4SP1/UPS4SP "Справочник состояния производства".
const lib::DictionaryDescription& priceAttributes();
const lib::DictionaryDescription& currencies();
const lib::DictionaryDescription& productionStates();

// The state register of measuring instruments: the list BRR1REGCI "Госреестр СИ" and its entry form
// UPR1REGCI (R1REGCI).
const lib::DictionaryDescription& measuringRegister();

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
