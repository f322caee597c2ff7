/*
 * Connects the operation dialogs to the formula editor and to the tables behind a data handle.
 * editFormula() tries the installed editor, then the bound Feditor procedure, and otherwise hands
 * the text back. handleNames() describes an application table itself and leaves other handles to
 * editorNameList(), which borrows the shared memory table 0 as its channel to Wrk1.
 */
#include "reports/operation_dialogs/dialog_support.h"

#include "data/application_tables.h"
#include "library/dialogs/job_state.h"
#include "library/memtables/memory_table.h"
#include "library/sql/connection_string.h"
#include "library/stores/property_editor.h"
#include "runtime/expressions/bindings.h"
#include "runtime/values/text.h"

namespace reports::opdlg {

namespace {

// An answer that begins with this text counts as no edit, and editFormula() then returns the text
// it was given.
constexpr std::string_view PlaceholderAnswer = "Er Feditor";

std::string typeText(const rt::FieldDescription& f)
{
    // Indexed by the numeric value of the field type, so the order must follow rt::FieldType.
    static const char* const names[] = {"BYTE", "SHORT",   "LONG",   "REAL",   "DATE",
                                        "TIME", "DECIMAL", "STRING", "CSTRING"};
    std::string text = names[int(f.type)];
    if (f.type == rt::FieldType::Decimal)
        text += "(" + std::to_string(f.size) + "," + std::to_string(f.places) + ")";
    else if (rt::isText(f.type))
        text += "(" + std::to_string(f.size) + ")";
    return text;
}

// Tries label, then prefix, then number, so a label made of digits wins over a table number. A
// prefix may come with or without its colon. Null means the handle names no application table.
const rt::TableDescription* tableOfHandle(std::string_view handle)
{
    const std::string name = lib::upperText(lib::trimLeft(rt::clip(handle)));
    if (name.empty())
        return nullptr;
    if (const rt::TableDescription* t = data::tableByLabel(name))
        return t;
    if (const rt::TableDescription* t = data::tableByPrefix(name.back() == ':' ? name : name + ":"))
        return t;
    if (name.find_first_not_of("0123456789") == std::string::npos)
        return data::tableByNumber(int(lib::textNumber(name)));
    return nullptr;
}

} // namespace

// An apostrophe toggles the quoted state, so A='x;y';B gives A='x;y'. Without a separator the
// whole text comes back.
std::string firstItem(std::string_view text)
{
    bool quoted = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (text[i] == ';' && !quoted)
            break;
    }
    return std::string(rt::clip(text.substr(0, i)));
}

std::string editFormula(std::string_view mode, std::string_view caption, std::string_view text,
                        std::string_view name)
{
    // The installed editor's answer is passed on as it is; the cut to the first item below applies
    // to the Feditor path.
    if (const lib::FormulaEditorFunction& editor = lib::installedFormulaEditor())
        return editor(std::string(mode), std::string(name), std::string(text), std::string(caption));
    const auto binding = rt::currentBindings().find("FEDITOR");
    if (!binding || binding->kind != rt::Binding::Kind::Procedure || !binding->procedure)
        return std::string(text);
    const std::string edited = lib::sql::callVocabulary(
        "Feditor", {std::string(text), std::string(caption), mode == "PROP" ? "PROP" : ""});
    if (edited.starts_with(PlaceholderAnswer))
        return std::string(text);
    return mode == "FORMULA" ? firstItem(edited) : edited;
}

std::vector<HandleName> handleNames(std::string_view handle)
{
    std::vector<HandleName> names;
    if (const rt::TableDescription* t = tableOfHandle(handle)) {
        for (const rt::KeyDescription& k : t->keys) {
            // A key's description joins its field labels with commas, while components keeps them
            // apart for callers that add them one by one.
            HandleName n{k.label, {}, {}};
            for (const rt::KeyComponent& c : k.components) {
                n.components.push_back(t->fields[c.field].label);
                n.description += (n.description.empty() ? "" : ",") + t->fields[c.field].label;
            }
            names.push_back(std::move(n));
        }
        for (const rt::FieldDescription& f : t->fields)
            names.push_back({f.label, typeText(f), {}});
        return names;
    }
    return editorNameList("FIELD", handle);
}

std::vector<HandleName> editorNameList(std::string_view operation, std::string_view name)
{
    std::vector<HandleName> names;
    lib::MemoryTable& memory = lib::memoryTable(0);
    std::vector<lib::MemoryRow> kept;
    // Wrk1 answers through this same table, so its rows are copied out before the clear. They go
    // back after the answer has been read and cleared away.
    for (std::size_t i = 0; i < memory.size(); ++i)
        kept.push_back(memory.row(i));
    memory.clear();
    lib::sql::callVocabulary("Wrk1", {std::string(operation), std::string(rt::clip(name))});
    for (std::size_t i = 0; i < memory.size(); ++i) {
        const lib::MemoryRow& r = memory.row(i);
        if (!rt::clip(r.text[0]).empty())
            names.push_back({std::string(rt::clip(r.text[0])), std::string(rt::clip(r.text[1])), {}});
    }
    memory.clear();
    for (const lib::MemoryRow& r : kept)
        memory.append(r);
    return names;
}

} // namespace reports::opdlg
