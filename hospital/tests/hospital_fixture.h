// A small hospital for the hospital windows' tests, written into the test's data folder: two head
// hospitals, their subordinate hospitals, departments of every kind of row (a live kind, a deleted
// kind, no kind, a subordinate department), devices of each status and accounting kind, a set with
// two components, a device with a built-in measuring instrument, and a written-off device.
//
//   class MyTest : public ::testing::Test, protected testdata::DataFolder {
//       void SetUp() override { setUp(app::programParts()); hospital::testing::writeHospital(); }
//   };
//
// Names and identifiers are the constants below, so that a test names what it looks for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hospital::testing {

// Field values of one record: {"AA15:NAMEMT", "Шприцы"}, ...
using Values = std::vector<std::pair<std::string, std::string>>;

// Identifiers of the fixture's records.
namespace id {
inline const std::string CityHospital = "H1", RegionalHospital = "H2";
inline const std::string MainBuilding = "F1", Polyclinic = "F2", BuildingB = "F3";
inline const std::string Surgery = "O1", Intensive = "O2", Reception = "O3", Ultrasound = "O4";
inline const std::string Ventilator = "D1", Defibrillator = "D2", OldDefibrillator = "D3", SurgicalSet = "D4",
                         Syringes = "D5", Tonometer = "D6", Monitor = "D7", Cardiograph = "D8";
inline const std::string Clamp = "C1", Scalpel = "C2";
} // namespace id

// The records of each table, in the order they are written.
std::vector<Values> hospitals();            // AA1
std::vector<Values> subordinateHospitals(); // AA10
std::vector<Values> departments();          // AA11
std::vector<Values> departmentKinds();      // BB5
std::vector<Values> hospitalTypes();        // B2
std::vector<Values> devices();              // AA15, the components among them
std::vector<Values> builtInInstruments();   // AA150

// Writes every table of the fixture into the data folder of the running test (on program threads
// of its own).
void writeHospital();

// Sets the fields of the stored hospital `id` (AA1) to the values (on a program thread of its own).
void changeHospital(const std::string& id, const Values& values);

// The devices' data file (AA15) and the table's name in it, as another station opens them (on a
// program thread of its own).
std::pair<std::string, std::string> devicesFile();

// Another station holding the devices' data file for writing while it lives: a session of its own
// with an uncommitted add of a device "D99", rolled back at the end.
class DevicesHeld {
public:
    explicit DevicesHeld(const std::pair<std::string, std::string>& file);
    ~DevicesHeld();
    DevicesHeld(const DevicesHeld&) = delete;
    DevicesHeld& operator=(const DevicesHeld&) = delete;
    // Whether the add went in, so that the file is held.
    bool holding() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace hospital::testing
