// The record forms of the codifier's levels. Each new entry is numbered inside its parent (the tree
// leaves the parent's numbers in its table's buffer); a kind also takes the next number of the whole
// table as its identifier. Changed numbers are carried into every descendant by the tables' update
// routines, and a delete is refused while a child exists.
#include "standards/codifier.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "library/forms/record_form.h"
#include "library/globals/globals.h"
#include "library/registry/procedure_registry.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/windows/window.h"

#include <array>
#include <mutex>
#include <optional>

namespace standards {

namespace {

using lib::FieldKind;

constexpr std::array<const char*, 5> Labels = {"CL1", "CL2", "CL3", "CL4", "CL5"};
// A row of level n holds the first n of these numbers: those of its ancestors and, last, its own.
// The order is also that of the dotted code, so it must match Labels position by position.
constexpr std::array<const char*, 5> Numbers = {"CLA", "PCLA", "GRU", "PGRU", "TYP"};

// Levels count from 1, the arrays from 0: fieldName(3, "GRU") reads Labels[2] and gives "CL3:GRU".
std::string fieldName(int level, const char* name)
{
    return std::string(Labels[std::size_t(level - 1)]) + ":" + name;
}

// The parent's numbers copied into a new entry of the level.
void copyParent(int level, rt::Record& r)
{
    // A class has no parent; level - 2 would index before the start of Labels.
    if (level < 2)
        return;
    rt::TableCopy& parent = data::threadTable(data::tableNumber(Labels[std::size_t(level - 2)]));
    const rt::TableDescription& d = parent.description();
    rt::TableCopy& own = data::threadTable(data::tableNumber(Labels[std::size_t(level - 1)]));
    // Copies one number fewer than the level has: for level 3, CL2:CLA and CL2:PCLA go to CL3:CLA
    // and CL3:PCLA, while CL3:GRU is left to the form's numbering. The parent's buffer must still
    // hold the parent's row at this point.
    for (int i = 0; i < level - 1; ++i)
        r.setText(own.description().fieldIndex(fieldName(level, Numbers[std::size_t(i)])),
                  parent.record().text(d.fieldIndex(fieldName(level - 1, Numbers[std::size_t(i)]))));
}

// The row clipboard: the product type on which the last insert of the level started, kept for the
// whole run and shared by every window of the program.
std::mutex clipboardLock;
// Empty until the first keepCodifierRow call. Every read and write holds clipboardLock, as the
// windows share it.
std::optional<rt::Record> clipboard;

// The texts "Пред. знач." brings back. The tree blanks the same five fields when an insert starts,
// so a field added here belongs there too.
constexpr std::array<const char*, 5> CopiedTexts = {"CL5:NAME", "CL5:LNAME", "CL5:TU", "CL5:PREDADDR",
                                                    "CL5:REGNUM"};

namespace productType {
constexpr const char* ByCodifier = "?ByCodifier";
constexpr const char* Catalogue = "?Catalogue";
constexpr const char* Previous = "?Previous";
constexpr const char* Choose = "?ChooseProduct";
constexpr const char* Reset = "?ResetProduct";
} // namespace productType

int field(const rt::Record& r, const char* label)
{
    return r.description().fieldIndex(label);
}

// "Пред. знач.": the texts of the product type the last insert started on; blank without one. The
// numbers and the link stay.
void takePrevious(lib::RecordForm& form)
{
    // What the user has typed goes into the record first; otherwise showing the record again would
    // drop it.
    form.takeFields();
    rt::Record& r = form.record();
    std::lock_guard<std::mutex> hold(clipboardLock);
    // With no row kept, all five texts become empty, including those already typed.
    for (const char* label : CopiedTexts)
        r.setText(field(r, label), clipboard ? clipboard->text(field(*clipboard, label)) : std::string());
    form.showRecord();
}

// The catalogue chooses the product; the entry is put back as it was and read again from the file,
// the values typed so far kept.
void chooseProduct(lib::RecordForm& form)
{
    form.takeFields();
    rt::Record& r = form.record();
    // A copy, not a reference: the record is put back from it twice below.
    const rt::Record kept = r;
    rt::TableCopy& products = data::threadTable(data::tableNumber("R1PROD"));
    rt::Record& product = products.record();
    const auto linked = r.integer(field(r, "CL5:SYSMT"));
    // Prepares R1PROD's buffer as the starting point of the choice: the linked product's number,
    // or 0 together with the entry's own name when there is no link yet.
    product.clear();
    product.setInteger(field(product, "PRO:SYSMT"), linked);
    if (linked == 0)
        product.setText(field(product, "PRO:NAME"), r.text(field(r, "CL5:NAME")));
    auto& g = glo::thread();
    g.REQUEST = glo::request::Select;
    // Cleared before the call, so that a 1 left by an earlier procedure is not taken for a choice.
    g.RESPONSE = 0;
    const bool chosen = lib::callProcedure("BRPRODSERT") && g.RESPONSE == 1;
    // The chosen product comes back in R1PROD's buffer, not as a return value, so its number is
    // read out here before other tables are touched.
    const auto choice = product.integer(field(product, "PRO:SYSMT"));
    g.REQUEST = 0;
    g.RESPONSE = 0;
    // The first restore gives the key fields that the read by CL5:KNUM searches with. The read can
    // overwrite the buffer with the values on file, so the second restore brings the typed ones
    // back.
    r = kept;
    form.table().get(form.table().description().keyIndex("CL5:KNUM"));
    r = kept;
    // Without a choice the restored record keeps the link it had.
    if (chosen)
        r.setInteger(field(r, "CL5:SYSMT"), choice);
    form.showRecord();
}

// Returns true only for the three buttons it carries out itself. Opening the window moves the
// focus to the "Пред. знач." button and still returns false, like every other event.
bool productTypeEvent(lib::RecordForm& form, const rt::Event& ev)
{
    rt::Window& w = form.window();
    if (ev.number == rt::event::OpenWindow) {
        w.select(w.controlNumber(productType::Previous));
        return false;
    }
    if (ev.number != rt::event::Accepted || ev.control == 0)
        return false;
    if (ev.control == w.controlNumber(productType::Previous)) {
        takePrevious(form);
        return true;
    }
    if (ev.control == w.controlNumber(productType::Choose)) {
        chooseProduct(form);
        return true;
    }
    if (ev.control == w.controlNumber(productType::Reset)) {
        form.takeFields();
        // Only the link goes: 0 means no product. The entry's own name and other texts stay as
        // typed.
        form.record().setInteger(field(form.record(), "CL5:SYSMT"), 0);
        form.showRecord();
        return true;
    }
    return false;
}

// One field for each number of the level's code, in code order. Level 3 gives CL3:CLA, CL3:PCLA
// and CL3:GRU, the first two read-only.
std::vector<lib::FormField> numberFields(int level)
{
    static constexpr std::array<const char*, 5> prompts = {
        "Класс:", "Подкласс:", "Группа:", "Подгруппа:", "Тип:"};
    std::vector<lib::FormField> out;
    for (int i = 0; i < level; ++i) {
        lib::FormField f;
        f.prompt = prompts[std::size_t(i)];
        f.field = fieldName(level, Numbers[std::size_t(i)]);
        // Two digits for class, subclass and group, three below them; codifierCode pads to the
        // same widths, so the two must change together.
        f.picture = i < 3 ? "@n02" : "@n03";
        f.readOnly = i < level - 1; // the parent's numbers
        if (level == 5)
            f.group = productType::ByCodifier;
        out.push_back(f);
    }
    return out;
}

// Builds the whole description of one level's form. The fields are listed in the order they are
// pushed, so the blocks for level 5 stand before and after the common ones on purpose.
lib::DictionaryDescription levelForm(int level)
{
    static constexpr std::array<const char*, 5> names = {
        "Класс:", "Подкласс:", "Группа:", "Вид МИ:", "Название:"};
    lib::DictionaryDescription d;
    const std::string label = Labels[std::size_t(level - 1)];
    d.table = label;
    d.formProcedure = "UP" + label;
    d.form.title = "Кодификатор оборудования";
    d.form.viewRule = lib::ViewRule::LevelOrView;
    if (level == 5) {
        using namespace productType;
        d.form.groups = {{ByCodifier, "По классификатору"}, {Catalogue, "Связь с базой МИ"}};
        d.form.fields.push_back(
            {.prompt = "Пред. знач.", .kind = FieldKind::Button, .name = Previous, .group = ByCodifier});
    }
    for (lib::FormField& f : numberFields(level))
        d.form.fields.push_back(std::move(f));
    if (level == 5) {
        using namespace productType;
        // Read-only fields of the linked product. Their values come from R1PROD, which the lookup
        // below ties to the entry through CL5:SYSMT.
        auto shown = [](const char* prompt, const char* label, const char* picture) {
            return lib::FormField{
                .prompt = prompt, .field = label, .picture = picture, .readOnly = true, .group = Catalogue};
        };
        d.form.fields.push_back(shown("Название:", "PRO:NAME", "@s100"));
        d.form.fields.push_back(shown("Марка:", "PRO:LNAME", "@s100"));
        d.form.fields.push_back(shown("ТУ:", "PRO:TU", "@s30"));
        d.form.fields.push_back(shown("N рег. удостоверения (приказ МЗ):", "PRO:REGNUM", "@s25"));
        d.form.fields.push_back(
            {.prompt = "...", .kind = FieldKind::Button, .name = Choose, .group = Catalogue});
        d.form.fields.push_back({.prompt = "Сброс",
                                 .kind = FieldKind::Button,
                                 .name = Reset,
                                 .beside = true,
                                 .group = Catalogue});
        d.lookupTables.emplace_back("R1PROD");
        d.form.lookups = {{"R1PROD", "PRO:KSYSMT", {{"PRO:SYSMT", "CL5:SYSMT"}}}};
        d.hooks.formEvent = productTypeEvent;
    }
    // On levels 1 to 4 the name has no prompt of its own and stands beside the last number; a
    // product type's name gets its own line and prompt.
    d.form.fields.push_back({.prompt = level == 5 ? names[4] : "",
                             .field = label + ":NAME",
                             .picture = "@s255",
                             .beside = level < 5});
    if (level == 5) {
        d.form.fields.push_back({"Марка:", "CL5:LNAME", "@s25"});
        d.form.fields.push_back({"ТУ:", "CL5:TU", "@s30"});
        d.form.fields.push_back({"Предприятия, адрес:", "CL5:PREDADDR", "@s125"});
        d.form.fields.push_back({"N рег. удостоверения (приказ МЗ):", "CL5:REGNUM", "@s25"});
    }
    // The level's own number is counted along its KNUM key: for level 2 the pair is CL2:KNUM and
    // CL2:PCLA.
    d.form.numbering = {{label + ":KNUM", fieldName(level, Numbers[std::size_t(level - 1)])}};
    if (level == 4)
        d.form.numbering.push_back({"CL4:KID", "CL4:ID"}); // the kind's number over the whole table
    // The level is captured by value, because the function is called long after levelForm has
    // returned.
    d.form.setParent = [level](rt::Record& r) { copyParent(level, r); };
    // The tables of all ancestors are listed, for level 4 CL1, CL2 and CL3; copyParent reads the
    // last of them.
    for (int i = 1; i < level; ++i)
        d.lookupTables.emplace_back(Labels[std::size_t(i - 1)]);
    return d;
}

} // namespace

void keepCodifierRow(const rt::Record& productType)
{
    std::lock_guard<std::mutex> hold(clipboardLock);
    // Stored as a copy, since the tree blanks the passed record right after this call. Each call
    // replaces the row kept before.
    clipboard = productType;
}

const lib::DictionaryDescription& codifierForm(int level)
{
    // Built once, at the first call from any thread, and kept to the end of the program, so the
    // returned reference stays valid. A level outside 1..5 makes at() throw: level 0 wraps round
    // to a huge index, level 6 asks for index 5.
    static const std::array<lib::DictionaryDescription, 5> forms = {levelForm(1), levelForm(2), levelForm(3),
                                                                    levelForm(4), levelForm(5)};
    return forms.at(std::size_t(level - 1));
}

std::string codifierCode(int level, const rt::TableCopy& table)
{
    std::string out;
    for (int i = 0; i < level; ++i) {
        // All the numbers come from the row of the level itself, which repeats its ancestors'
        // numbers, so the parents' buffers need not be in place.
        const auto n =
            table.record().integer(table.description().fieldIndex(fieldName(level, Numbers[std::size_t(i)])));
        std::string digits = std::to_string(n);
        const std::size_t width = i < 3 ? 2 : 3;
        // Pads but never cuts: at level 4 the number 12 becomes "012", while 1000 stays "1000".
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        out += (i ? "." : "") + digits;
    }
    return out;
}

} // namespace standards
