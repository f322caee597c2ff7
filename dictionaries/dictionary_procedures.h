// The dictionaries and classifiers: their browse and form procedures, each a description of the
// library's dictionary shape. Other windows open them by name through the procedure registry;
// the program's installation registers them (installationPart).
#pragma once

namespace lib {
struct DictionaryDescription;
struct InstallationPart;
} // namespace lib

namespace dict {

// Registers every dictionary of this folder by its description (its browse and its form).
void registerDictionaries();
// The folder's share of the program's installation: the registrations.
lib::InstallationPart installationPart();

// Risk classes, table S5RISK; the browse procedures are also callable directly.
const lib::DictionaryDescription& riskClasses();
void BRS5RISK();

// Activity kinds S4VIDD, responsibility kinds S4VIDDOT, document kinds S4VIDDOC.
const lib::DictionaryDescription& activityKinds();
const lib::DictionaryDescription& responsibilityKinds();
const lib::DictionaryDescription& documentKinds();
void BRS4VIDD();
void BRS4VIDDOT();
void BRS4VIDDOC();

// The forms of the works and services classifier's levels: sections SMU0 ("UPSMU0"), types SMU1
// ("UPSMU1"), classes SMU2 ("UPSMU2") and kinds SMU3 ("UPSMU3"); its tree calls them by name.
const lib::DictionaryDescription& worksSectionForm();
const lib::DictionaryDescription& worksTypeForm();
const lib::DictionaryDescription& worksClassForm();
const lib::DictionaryDescription& worksKindForm();

// The classifier of works and services (SMU0..SMU3): its tree window, also the lookup of a kind.
void TRSMU1();

// The product and activity classifiers: ОКП S3OKP, ОКПД S11OKPD, ОКВЭД S11OKVED.
const lib::DictionaryDescription& products();
const lib::DictionaryDescription& productsByActivity();
const lib::DictionaryDescription& economicActivities();

// The territory classifiers: countries S1OKSM, federal districts S21OKER, regions S2OKATO,
// administrative districts S23OKATOR, settlements S9GO.
const lib::DictionaryDescription& countries();
const lib::DictionaryDescription& federalDistricts();
const lib::DictionaryDescription& regions();
const lib::DictionaryDescription& districts();
const lib::DictionaryDescription& settlements();

// The ОКОФ classifier: its groups S3OKOFG and its codes S3OKOF.
const lib::DictionaryDescription& fixedAssetGroups();
const lib::DictionaryDescription& fixedAssets();

// Functional purposes BB8, areas of application BB6, purposes BB7, kinds of works BB9.
const lib::DictionaryDescription& functionalPurposes();
const lib::DictionaryDescription& areasOfUse();
const lib::DictionaryDescription& purposes();
const lib::DictionaryDescription& kindsOfWorks();

// Organisation classifiers: forms of ownership S11KFC and legal forms S11KOPF (browses on two tabs,
// written as code), government bodies S11OKOGU.
const lib::DictionaryDescription& ownershipForms();
const lib::DictionaryDescription& legalForms();
const lib::DictionaryDescription& governmentBodies();
void BRS11KFC();
void BRS11KOPF();
// Incident categories S6NSKAT (the browse written as code, with the marks of an incident).
const lib::DictionaryDescription& incidentCategories();
void BRS6NSKAT();
// Hospital types B2; its form sets a new type's level and switch before the shape's form.
const lib::DictionaryDescription& hospitalTypes();
void UPB2();
// Sources of financing FIN, federal procurement programmes FIN2.
const lib::DictionaryDescription& financingSources();
const lib::DictionaryDescription& procurementProgrammes();
// Downtime reasons PPROST, write-off reasons S10SOST, statistical articles STAT.
const lib::DictionaryDescription& downtimeReasons();
const lib::DictionaryDescription& writeOffReasons();
const lib::DictionaryDescription& statisticalArticles();

// Equipment characteristics: their groups BGX (the browse "BRBGX" and the form "UPBGX"), the form of
// a characteristic BX ("UPBX") and of its attachment to a kind of device BB4X ("UPBB4X"); the tree
// window of groups and characteristics, also the lookup of a characteristic.
const lib::DictionaryDescription& characteristicGroups();
const lib::DictionaryDescription& characteristicForm();
const lib::DictionaryDescription& kindCharacteristicForm();
void TRBGX();

// Kinds of measurement SVIZ ("BRSVIZ", "UPSVIZ"); the forms of a group of units S7EDG ("UPS7EDG")
// and of a unit S7ED ("UPS7ED"); the tree window of groups and units, also the lookup of a unit.
const lib::DictionaryDescription& measurementKinds();
const lib::DictionaryDescription& unitGroupForm();
const lib::DictionaryDescription& unitForm();
void TRED();

} // namespace dict
