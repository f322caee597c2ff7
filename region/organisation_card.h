// The organisation card's shape (UPAA_RO1): its fields, look-ups and insert priming over AA_RO1,
// its OKVED list, the caption of its main group by kind and the region buttons. The service
// organisation's card extends it with its own tabs.
#pragma once

#include "library/forms/record_form.h"

#include <memory>
#include <string>

namespace lib {
class ViewBrowse;
} // namespace lib

namespace region {

// The caption of the card's main group ("?SORG") and whether the metrology group ("?GROUP1") shows.
struct KindCaption {
    std::string caption;
    bool metrology = true;
};

// The organisation card's caption by the first character of the kind it was opened for.
KindCaption organisationKindCaption(const std::string& mode);

// The organisation card's description: the main group "?SORG", the metrology group "?GROUP1".
lib::FormDescription organisationCardDescription();

class OrganisationCard : public lib::RecordForm {
public:
    explicit OrganisationCard(lib::FormDescription description);
    ~OrganisationCard() override;

    int CallBack(int write, int action) override;
    // The trees list an organisation under its region, all but a hospital (kind 4), which its own
    // tab lists: an organisation without a region would be in no list, and is refused until one is
    // chosen.
    long ValidateControls() override;

protected:
    // The OKVED list "?Q:BR:1", in the container current when it is called.
    void build(rt::Window& w) override;
    // Once: the caption by kind, the metrology group, and the number of hospitals served only for
    // the kinds up to 2.
    void opened() override;
    bool takeEvent(const rt::Event& ev) override;
    virtual KindCaption kindCaption() const;

    // GLO:MODE as the card opened, and the code the organisation is stored under.
    const std::string& mode() const { return mode_; }
    const std::string& storedCode() const { return storedCode_; }

private:
    std::string mode_;
    std::string storedCode_;
    bool once_ = false;
    std::unique_ptr<lib::ViewBrowse> okved_;
};

} // namespace region
