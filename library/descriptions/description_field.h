// A record form's description-file field: the descriptions folder shown in a label beside it, and
// the file button that picks a file under the folder into the field (PickDescriptionFile).
#pragma once

#include <string>

namespace rt {
struct Event;
}

namespace lib {

class RecordForm;

struct DescriptionFileField {
    std::string field;  // the record field of the stored name: "K1:PATH"
    std::string button; // the file button: "?PickFile"
    // The label that shows the folder as the window opens; empty: none.
    std::string folderText = {};
    int width = 100; // the stored name's width
    // The second line of the message that refuses a file outside the folder: the folder itself;
    // else the name the field holds.
    bool folderOnSecondLine = false;
};

// Every event of the form: true when it was the file button's.
bool descriptionFileEvent(RecordForm& form, const rt::Event& ev, const DescriptionFileField& f);

} // namespace lib
