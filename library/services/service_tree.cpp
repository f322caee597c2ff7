/*
 * Shows a four-level service classifier as a tree and describes the list of services linked to a
 * record. The tree's constructor nests the four tables by ranging each level on its parent's
 * fields, and CallBack then writes each row's text and colour from the table buffers according to
 * the style. Picking a service goes through the SMU3 buffer: serviceSelected must succeed before
 * selectedServiceId has a meaningful record to read. The link list stands apart from the tree: its
 * columns and filter read a service buffer that its lookup fills for each link row.
 */
#include "library/services/service_tree.h"

#include "library/recordops/record_access.h"

#include "runtime/data/table_copy.h"
#include "runtime/pictures/picture.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace lib {

namespace {

constexpr std::array<const char*, 4> Tables = {"SMU0", "SMU1", "SMU2", "SMU3"};
// The sums put red in the low byte, green in the next and blue in the third, so the mint below is
// red 159, green 255, blue 207.
constexpr int SearchGreen = 255 * 256;
constexpr int ServiceMint = 159 + 255 * 256 + 207 * 65536;

// Levels count from 1 to 4 while the array counts from 0, so level 1 is SMU0 and level 4 is SMU3.
// The number is not checked.
rt::TableCopy& level(int n)
{
    return tableOf(Tables[std::size_t(n - 1)]);
}

// Field names are qualified by their table: field(2, "TYP") looks up "SMU1:TYP".
int field(int n, const char* name)
{
    return fieldOf(level(n), (std::string(Tables[std::size_t(n - 1)]) + ":" + name).c_str());
}

// Reads whatever record the level's buffer holds at the moment, so that buffer must be filled
// first.
std::string text(int n, const char* name)
{
    return std::string(rt::clip(level(n).record().text(field(n, name))));
}

std::string number(int n, const char* name, const char* picture)
{
    return rt::formatValue(text(n, name), picture);
}

} // namespace

ServiceTreeStyle ServiceTreeStyle::department()
{
    // Settings not named here keep the defaults of ServiceTreeStyle, and the same holds for the
    // other styles.
    return {.root = "ПМУ для выбора"};
}

ServiceTreeStyle ServiceTreeStyle::position()
{
    return {.root = "ПМУ для выбора", .servicePicture = "@n02", .serviceBackground = ServiceMint};
}

ServiceTreeStyle ServiceTreeStyle::kind()
{
    return {
        .root = "Медицинские услуги", .gap = "  ", .subclassNumber = "TYP", .searchExpression = "SMU3:NAME"};
}

ServiceTreeStyle ServiceTreeStyle::catalogue()
{
    return {.searchExpression = "SMU3:NAME", .dottedCodes = true};
}

ServiceTree::ServiceTree(rt::Window& w, int tree, ServiceTreeStyle style)
    : TreeBrowse(w, tree, false, false, false, false), style_(std::move(style))
{
    // Levels are added from the top down, each followed by its ranges, which pair a field of the
    // new level with the same field of its parent.
    AddLevel(level(1), keyOf(level(1), "SMU0:KCHAR"), false, false);
    AddLevel(level(2), keyOf(level(2), "SMU1:KNUM"), false, false);
    AddRange(field(2, "BUKVA"), field(1, "BUKVA"));
    AddLevel(level(3), keyOf(level(3), "SMU2:KNUM"), false, false);
    AddRange(field(3, "BUKVA"), field(2, "BUKVA"));
    AddRange(field(3, "TYP"), field(2, "TYP"));
    AddLevel(level(4), keyOf(level(4), "SMU3:KNUM"), false, false);
    // Each level repeats all the codes above it in its range. With CLA alone, a subclass would
    // also show services of an equally numbered subclass in another class or section.
    AddRange(field(4, "BUKVA"), field(3, "BUKVA"));
    AddRange(field(4, "TYP"), field(3, "TYP"));
    AddRange(field(4, "CLA"), field(3, "CLA"));
    NOUPD = 1;
}

ServiceTree::~ServiceTree()
{
    // Kill is called here and not left to the base destructor, because CallBack and style_ belong
    // to this class and are gone by the time the base is destroyed.
    Kill();
}

// For the root, 0 means no root row and 1 means the text is ready. A filled row returns 0, and
// codes not handled here return 2.
int ServiceTree::CallBack(int n, int code, int)
{
    rt::TreeRow& row = fillingRow().shown;
    row.cells.resize(1);
    if (n == 0 && code == treeCode::Root) {
        if (style_.root.empty())
            return 0;
        row.cells[0] = style_.root;
        return 1;
    }
    if (code != treeCode::FillRow)
        return 2;
    const std::string& gap = style_.gap;
    switch (n) {
    case 1:
        row.cells[0] = text(1, "BUKVA") + " " + text(1, "NAME");
        break;
    case 2:
        row.cells[0] = number(2, "TYP", "@n02") + gap + text(2, "NAME");
        break;
    case 3:
        // With dotted codes, class 1 and subclass 2 read "01.02"; otherwise only the number named
        // by the style is shown.
        row.cells[0] = (style_.dottedCodes ? number(3, "TYP", "@n02") + "." : std::string()) +
                       number(3, style_.subclassNumber, "@n02") + gap + text(3, "NAME");
        break;
    default:
        row.cells[0] = (style_.dottedCodes ? number(4, "TYP", "@n02") + "." + number(4, "CLA", "@n02") + "."
                                           : std::string()) +
                       number(4, "VID", style_.servicePicture) + gap + text(4, "NAME");
        // A fixed colour takes precedence over the search colour. The test is for zero and above,
        // so colour 0 counts as a colour too.
        if (style_.serviceBackground >= 0)
            row.background = style_.serviceBackground;
        else if (!rt::clip(DFLT).empty())
            row.background = SearchGreen;
        break;
    }
    return 0;
}

bool ServiceTree::serviceSelected()
{
    const int row = window().choice(list());
    // The list's choice counts from 1 and is checked against the rows before it is used as an
    // index. The level's sign is ignored, so only its size decides whether the row is a service.
    if (row < 1 || row > int(rows().size()) || std::abs(rows()[std::size_t(row - 1)].level) != 4)
        return false;
    return FetchSelected();
}

std::string ServiceTree::selectedServiceId() const
{
    return text(4, "ID");
}

void ServiceTree::find(int button)
{
    SearchDialog(button, 4, style_.searchExpression);
}

// The returned closures hold references to both tables, not copies, so the tables must outlive the
// description. setup.links must not be null.
BrowseDescription serviceLinkList(const ServiceListSetup& setup, rt::TableCopy& services)
{
    rt::TableCopy& links = *setup.links;
    BrowseDescription d;
    d.list = setup.list;
    const int id = fieldOf(links, setup.idField);
    const int code = fieldOf(links, setup.codeField);
    // An empty picture returns the clipped text as it is; otherwise the value is formatted.
    const auto codeText = [&services](const char* name, const char* picture) {
        const std::string value(rt::clip(services.record().text(fieldOf(services, name))));
        return *picture ? rt::formatValue(value, picture) : value;
    };
    const auto name = [&services] {
        return std::string(rt::clip(services.record().text(fieldOf(services, "SMU3:NAME"))));
    };
    const bool section = setup.withSection;
    // This column's text is computed, not read from a link field. CLA takes three digits here,
    // although the tree's dotted codes print it with two.
    d.columns = {{-1, "@s300", -1, [=] {
                      const std::string numbers = codeText("SMU3:TYP", "@n02") + "." +
                                                  codeText("SMU3:CLA", "@n03") + "." +
                                                  codeText("SMU3:VID", "@n04");
                      return section ? codeText("SMU3:BUKVA", "") + "." + numbers + "  " + name()
                                     : numbers + " " + name();
                  }}};
    if (section)
        for (const char* f : {"SMU3:BUKVA", "SMU3:TYP", "SMU3:CLA", "SMU3:VID"})
            d.columns.push_back({-1, "@s10", -1, [=] { return codeText(f, ""); }});
    d.columns.push_back({section ? id : code, section ? "@s40" : "@n_5"});
    // The service, read for each row by its identifier.
    d.lookup = [&services, &links, id] {
        // The buffer is cleared before the identifier is set, so nothing of the previous row's
        // service remains. It is cleared again when the read fails, which leaves a blank name.
        services.record().clear();
        services.record().setText(fieldOf(services, "SMU3:ID"),
                                  std::string(rt::clip(links.record().text(id))));
        if (services.get(keyOf(services, "SMU3:KID")) != 0)
            services.record().clear();
    };
    // Relies on the lookup having run for the same row. Links whose service was not found drop out
    // here together with services that have a blank name.
    d.filter = [name] { return !name().empty(); };
    BrowseOrder order(keyOf(links, setup.key));
    // The code is asked for when the range is evaluated, not when the description is built, so the
    // list can follow a changing record.
    order.range = {{code, [c = setup.code] { return std::to_string(c()); }}};
    d.orders = {order};
    d.loadAll = true;
    d.noUpdate = 1;
    d.popup = false;
    return d;
}

} // namespace lib
