#include "operations/tests/acts_fixture.h"

#include "app/program_parts.h"
#include "library/globals/globals.h"
#include "library/recordops/record_access.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"

#include <memory>

namespace operations::testing {

void ActsTest::SetUp()
{
    setUp(app::programParts());
    hospital::testing::writeHospital();
    glo::process().LEVEL = "LPU";
}

void ActsTest::standInTree(const std::string& chosen)
{
    lib::registerProcedure("TRLPU1", [this, chosen] {
        modes += glo::process().MODE + ";";
        auto& g = glo::thread();
        if (chosen.empty()) {
            g.RESPONSE = 2;
            return;
        }
        // Mode "3" chooses a department by AA11:IDO; other modes look the same text up as
        // AA15:IDMT.
        if (glo::process().MODE == "3") {
            lib::setBuffer("AA11", "AA11:IDO", chosen);
            g.RESPONSE = lib::readByKey("AA11", "AA11:KIDO") ? 1 : 2;
            return;
        }
        lib::setBuffer("AA15", "AA15:IDMT", chosen);
        g.RESPONSE = lib::readByKey("AA15", "AA15:KIDMT") ? 1 : 2;
    });
}

void ActsTest::standInOrganisations(const std::string& okpo)
{
    lib::registerProcedure("TRAA_RO11REM", [this, okpo] {
        modes += glo::process().MODE + ";";
        // Taken before the lookup below overwrites the buffer, so it keeps the name the caller had
        // there.
        openedOn = lib::bufferText("AA_RO1", "RO1:NAME");
        auto& g = glo::thread();
        if (okpo.empty()) {
            g.RESPONSE = 2;
            return;
        }
        lib::setBuffer("AA_RO1", "RO1:OKPO", okpo);
        g.RESPONSE = lib::readByKey("AA_RO1", "RO1:KOKPO") ? 1 : 2;
    });
}

void ActsTest::cancel(lib::WindowDriver& driver, lib::DriverWindow& form)
{
    form.press("?Cancel");
    if (driver.hasWindow("Отмена редактирования"))
        driver.window("Отмена редактирования").press("Да");
}

std::vector<std::string> ActsTest::storedNow(lib::WindowDriver& driver, const std::string& label,
                                             const std::string& key, const std::vector<std::string>& fields)
{
    // The lambda holds a copy of the pointer, so what it reads on the driver's side reaches this
    // function.
    auto out = std::make_shared<std::vector<std::string>>();
    driver.start([=] { *out = storedHere(label, key, fields); });
    return *out;
}

} // namespace operations::testing
