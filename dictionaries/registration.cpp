// The dictionaries' entries in the procedure registry, each by its description: the frame's menu
// starts the browses, and the names of the call-by-name table open them from formulas, job lines
// and batch lists.
#include "dictionaries/dictionary_procedures.h"

#include "library/dictionary/dictionary_registry.h"
#include "library/registry/procedure_registry.h"
#include "library/setup/installation.h"

namespace dict {

void registerDictionaries()
{
    for (auto describe : {riskClasses, activityKinds, responsibilityKinds, documentKinds})
        lib::registerDictionary(describe);

    // The works and services classifier's forms, reached from its tree.
    for (auto describe : {worksSectionForm, worksTypeForm, worksClassForm, worksKindForm})
        lib::registerDictionary(describe);

    // The classifier of works and services: a tree, open to the call by name.
    lib::registerProcedure("TRSMU1", TRSMU1);

    // The state classifiers and the purpose dictionaries.
    for (auto describe :
         {products, productsByActivity, economicActivities, countries, federalDistricts, regions, districts,
          settlements, fixedAssetGroups, fixedAssets, functionalPurposes, areasOfUse, purposes, kindsOfWorks})
        lib::registerDictionary(describe);

    // Dictionaries with their own order, deletion marks and directories; the browses written as
    // code, and the hospital types' form, replace the shape's under the same names.
    for (auto describe :
         {ownershipForms, legalForms, governmentBodies, incidentCategories, hospitalTypes, financingSources,
          procurementProgrammes, downtimeReasons, writeOffReasons, statisticalArticles})
        lib::registerDictionary(describe);
    lib::registerProcedure("BRS11KFC", BRS11KFC);
    lib::registerProcedure("BRS11KOPF", BRS11KOPF);
    lib::registerProcedure("BRS6NSKAT", BRS6NSKAT);
    lib::registerProcedure("UPB2", UPB2);

    // Equipment characteristics: the groups' browse and form, the forms of a characteristic and of
    // its attachment to a kind of device, and the tree window.
    for (auto describe : {characteristicGroups, characteristicForm, kindCharacteristicForm})
        lib::registerDictionary(describe);
    lib::registerProcedure("TRBGX", TRBGX);

    // Kinds of measurement, and the units of measurement: the forms of a group and of a unit, and
    // the tree window.
    for (auto describe : {measurementKinds, unitGroupForm, unitForm})
        lib::registerDictionary(describe);
    lib::registerProcedure("TRED", TRED);
}

lib::InstallationPart installationPart()
{
    return {registerDictionaries};
}

} // namespace dict
