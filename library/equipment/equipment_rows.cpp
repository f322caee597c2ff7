/*
 * Turns department and device records into tree rows and decides which devices the filters let
 * through. The callers pass in records already read, and nothing is kept between calls. Showing
 * and filling are separate steps: deviceRowShown only answers yes or no, while the fill functions
 * write text, icon and, in special cases, colours into the caller's row. A row that meets no
 * special case keeps the colours it came with, so a reused row must have them reset first.
 */
#include "library/equipment/equipment_rows.h"

#include "data/tables/AA11.h"
#include "data/tables/AA15.h"
#include "data/tables/BB5.h"
#include "runtime/data/record_buffer.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

namespace lib {
namespace {

constexpr int Red = rt::colourNumber(255, 0, 0);
constexpr int Blue = rt::colourNumber(0, 0, 255);
constexpr int Black = rt::colourNumber(0, 0, 0);
constexpr int Silver = rt::colourNumber(192, 192, 192);
constexpr int Grey = rt::colourNumber(128, 128, 128);

// Returns a view and not a copy, so use it or copy it before the record changes.
std::string_view text(const rt::Record& r, data::FieldHandle f)
{
    return rt::clip(r.slot(f.index).s);
}

std::int64_t number(const rt::Record& r, data::FieldHandle f)
{
    return r.slot(f.index).i;
}

void colours(rt::TreeRow& row, int text, int background, int selectedText, int selectedBackground)
{
    row.text = text;
    row.background = background;
    row.selectedText = selectedText;
    row.selectedBackground = selectedBackground;
}

// The table of ?PRU and ?PRS: individual accounting, or a measuring instrument.
bool accountingPasses(const rt::Record& device, bool builtIn, const EquipmentFilters& f)
{
    // PRS is tested first and wins when PRU is set too. A device passes it through its own SIMN or
    // through a built-in instrument.
    if (f.PRS)
        return number(device, AA15::SIMN) != 0 || builtIn;
    if (f.PRU)
        return number(device, AA15::PINV) != 0;
    return true;
}

} // namespace

bool statusAboveZero(std::string_view status)
{
    return !status.empty() && status[0] >= '1' && status[0] <= '9';
}

std::string deviceStatusText(std::string_view status)
{
    if (status == "1")
        return "Нет в наличии";
    if (status == "2")
        return "Заявлено";
    if (status == "3")
        return "Заявка подтверждена";
    if (status == "9")
        return "Группа/Набор/Комплект";
    // A status such as "5" has no name, so its row gets the accounting suffix although
    // statusAboveZero is true and the icon is the one for a status.
    return {};
}

std::string deviceRowText(const rt::Record& device)
{
    std::string s(text(device, AA15::NAMEMT));
    s += "  ";
    s += text(device, AA15::MODEL);
    // A named status hides the accounting kind. Without one, PINV 0 gives the quantity, so KOL 3
    // shows "[Кол-во:3]"; otherwise OKOF chooses between the two number forms.
    if (const std::string status = deviceStatusText(text(device, AA15::PR1)); !status.empty())
        s += "   (" + status + ")";
    else if (number(device, AA15::PINV) == 0)
        s += "   [Кол-во:" + std::to_string(number(device, AA15::KOL)) + "]";
    else if (!text(device, AA15::OKOF).empty())
        s += "   [ Инв.  " + std::string(text(device, AA15::INVN)) + " ]";
    else
        s += "   [ Не инв. учет " + std::string(text(device, AA15::INVN)) + " ]";
    // The cut comes last, so a very long name or model costs the suffix its end.
    return rt::firstChars(s, 255);
}

void fillDeviceRow(const rt::Record& device, bool component, rt::TreeRow& row)
{
    if (row.cells.empty())
        row.cells.resize(1);
    row.cells[0] = deviceRowText(device);
    const bool status = statusAboveZero(text(device, AA15::PR1));
    // DSBAL outranks the status for the colours, but the icon below still follows the status.
    if (number(device, AA15::DSBAL) != 0)
        colours(row, Red, rt::DefaultColour, Red, rt::DefaultColour);
    else if (status && !component)
        colours(row, Black, Silver, Black, Silver);
    else if (status)
        colours(row, Grey, rt::DefaultColour, Silver, rt::DefaultColour);
    row.icon = status ? equipmentIcon::DeviceWithStatus : equipmentIcon::Device;
}

void fillDepartmentRow(const rt::Record& department, const rt::Record& kind, rt::TreeRow& row)
{
    if (row.cells.empty())
        row.cells.resize(1);
    const bool subordinate = number(department, AA11::CHILD) != 0;
    row.cells[0] = (subordinate ? "    " : "") + std::string(text(department, AA11::NAME));
    row.icon = subordinate ? equipmentIcon::SubordinateDepartment : equipmentIcon::Department;
    // A cleared kind record has code 0, so a kind that was not found gives blue before DEL is
    // looked at.
    const std::int64_t code = number(kind, BB5::KOD);
    if (code == 0)
        colours(row, Blue, rt::DefaultColour, Blue, rt::DefaultColour);
    else if (!text(kind, BB5::DEL).empty())
        colours(row, Red, rt::DefaultColour, Red, rt::DefaultColour);
}

bool deviceRowShown(const rt::Record& device, bool builtIn, bool component, const EquipmentFilters& f)
{
    const bool formular = !text(device, AA15::NFORM).empty();
    const bool fixedAsset = !text(device, AA15::OKOF).empty();
    // Components return from this branch, so neither the IDMTC test nor the exception for status 9
    // below applies to them.
    if (component) {
        if (f.PRF && !formular)
            return false;
        if (f.NOOS)
            return !fixedAsset;
        return accountingPasses(device, builtIn, f);
    }
    if (!text(device, AA15::IDMTC).empty())
        return false;
    // NOOS replaces the PRS and PRU checks. Without it, status 9 skips them: with PRU set and PINV
    // 0, such a record passes here but would be hidden as a component.
    if (f.NOOS) {
        if (fixedAsset)
            return false;
    } else if (text(device, AA15::PR1) != "9" && !accountingPasses(device, builtIn, f)) {
        return false;
    }
    // PRF applies on top of the other boxes, to status 9 as well.
    return !f.PRF || formular;
}

std::string regionRootText(bool centre)
{
    return centre ? "     Ф Е Д Е Р А Л Ь Н Ы Й   Ц Е Н Т Р" : "     Р Е Г И О Н А Л Ь Н Ы Й   Ц Е Н Т Р";
}

} // namespace lib
