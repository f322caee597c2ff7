// The tree of the region's organisations grouped by region of the federation, as both organisation
// trees show it: a root by the tree's kind, the regions that hold an organisation of the tree, and
// their organisations. The two trees differ in what belongs to them, how the organisations are
// read, the card they open and, for the service organisations, the contract mark and the colour of
// the organisations that do a chosen kind of works.
#pragma once

#include "library/browse/tree_browse.h"

#include <functional>
#include <map>
#include <string>

namespace rt {
class Record;
class Window;
} // namespace rt

namespace region {

struct OrganisationTreeKind {
    int kind = 0;                     // the tree's kind number, given to the cards as GLO:MODE
    std::function<bool(int)> belongs; // whether an organisation of a kind belongs to the tree
    std::string root;                 // the root's text
    std::string card;                 // "UPAA_RO1"
    bool linked = false;              // organisations read by region (RO1:KOKATO), else by name
    // The service tree: the code column, the contract mark and the colour of the organisations
    // that have the kind of works this answers (0: none chosen).
    bool service = false;
    std::function<long()> chosenWork = {};
};

class OrganisationTree final : public lib::TreeBrowse {
public:
    OrganisationTree(rt::Window& w, int tree, OrganisationTreeKind kind, bool expanded);

    int CallBack(int level, int code, int argument) override;

    // The organisation row whose node key is the text; 0 when none. The key of TRAA_RO11 is the
    // code (11 characters) and the name; of the service tree the code alone.
    int rowOf(const std::string& key) const;
    // The node key of the organisation in the AA_RO1 buffer.
    std::string nodeKey() const;
    // Whether the row (from 1) is an organisation's.
    bool organisationRow(int row) const;
    // The organisation of the node key made the current row and read, when the tree shows it.
    void selectKey(const std::string& key);
    // The current row read when it is an organisation's (not the root nor a region): true then.
    bool fetchOrganisation();

private:
    bool regionHoldsKind();
    void fillOrganisation(rt::TreeRow& row);
    int update(int level, int action);

    OrganisationTreeKind kind_;
    std::map<std::string, std::string> keys_; // node keys of the organisation rows, by position
};

} // namespace region
