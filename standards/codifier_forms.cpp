// The record forms of the codifier's levels. Each new entry is numbered inside its parent (the tree
// leaves the parent's numbers in its table's buffer); a kind also takes the next number of the whole
// table as its identifier. Changed numbers are carried into every descendant by the tables' update
// routines, and a delete is refused while a child exists.
#include "standards/codifier.h"

#include "data/application_tables.h"
#include "data/directory/thread_tables.h"
#include "runtime/data/table_copy.h"

#include <array>

namespace standards {

namespace {

using lib::FieldKind;

constexpr std::array<const char*, 5> Labels = {"CL1", "CL2", "CL3", "CL4", "CL5"};
constexpr std::array<const char*, 5> Numbers = {"CLA", "PCLA", "GRU", "PGRU", "TYP"};

std::string fieldName(int level, const char* name)
{
    return std::string(Labels[std::size_t(level - 1)]) + ":" + name;
}

// The parent's numbers copied into a new entry of the level.
void copyParent(int level, rt::Record& r)
{
    if (level < 2)
        return;
    rt::TableCopy& parent = data::threadTable(data::tableNumber(Labels[std::size_t(level - 2)]));
    const rt::TableDescription& d = parent.description();
    rt::TableCopy& own = data::threadTable(data::tableNumber(Labels[std::size_t(level - 1)]));
    for (int i = 0; i < level - 1; ++i)
        r.setText(own.description().fieldIndex(fieldName(level, Numbers[std::size_t(i)])),
                  parent.record().text(d.fieldIndex(fieldName(level - 1, Numbers[std::size_t(i)]))));
}

std::vector<lib::FormField> numberFields(int level)
{
    static constexpr std::array<const char*, 5> prompts = {
        "Класс:", "Подкласс:", "Группа:", "Подгруппа:", "Тип:"};
    std::vector<lib::FormField> out;
    for (int i = 0; i < level; ++i) {
        lib::FormField f;
        f.prompt = prompts[std::size_t(i)];
        f.field = fieldName(level, Numbers[std::size_t(i)]);
        f.picture = i < 3 ? "@n02" : "@n03";
        f.readOnly = i < level - 1; // the parent's numbers
        out.push_back(f);
    }
    return out;
}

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
    d.form.fields = numberFields(level);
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
    d.form.numbering = {{label + ":KNUM", fieldName(level, Numbers[std::size_t(level - 1)])}};
    if (level == 4)
        d.form.numbering.push_back({"CL4:KID", "CL4:ID"}); // the kind's number over the whole table
    d.form.setParent = [level](rt::Record& r) { copyParent(level, r); };
    for (int i = 1; i < level; ++i)
        d.lookupTables.emplace_back(Labels[std::size_t(i - 1)]);
    return d;
}

} // namespace

const lib::DictionaryDescription& codifierForm(int level)
{
    static const std::array<lib::DictionaryDescription, 5> forms = {levelForm(1), levelForm(2), levelForm(3),
                                                                    levelForm(4), levelForm(5)};
    return forms.at(std::size_t(level - 1));
}

std::string codifierCode(int level, const rt::TableCopy& table)
{
    std::string out;
    for (int i = 0; i < level; ++i) {
        const auto n =
            table.record().integer(table.description().fieldIndex(fieldName(level, Numbers[std::size_t(i)])));
        std::string digits = std::to_string(n);
        const std::size_t width = i < 3 ? 2 : 3;
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), '0');
        out += (i ? "." : "") + digits;
    }
    return out;
}

} // namespace standards
