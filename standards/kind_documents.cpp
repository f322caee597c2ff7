// The form of a kind's description document (UPK1, table K1, right "SERT"): its name and its file,
// stored relative to the descriptions folder. A new document belongs to the kind standing in the
// BB4 buffer and takes the next number among that kind's documents. A delete request shows the
// document and deletes it on OK. The equipment standards are written at the centre only: at any other
// level the form only shows the document.
#include "standards/standards_procedures.h"

#include "data/tables/BB4.h"
#include "data/tables/K1.h"
#include "library/descriptions/description_field.h"
#include "library/dictionary/dictionary.h"
#include "library/globals/globals.h"
#include "runtime/data/table_copy.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/window.h"

#include "standards/kind_windows.h"

namespace standards {

namespace {

constexpr const char* FileButton = "?PickFile";
constexpr const char* FolderText = "?PATHIMAGE";

// The file button: a file picked under the descriptions folder, stored by its name there.
bool documentEvent(lib::RecordForm& form, const rt::Event& ev)
{
    return lib::descriptionFileEvent(
        form, ev, {.field = "K1:PATH", .button = FileButton, .folderText = FolderText, .width = 100});
}

} // namespace

const lib::DictionaryDescription& documentForm()
{
    static const lib::DictionaryDescription d = [] {
        lib::DictionaryDescription d;
        d.table = "K1";
        d.rightsArea = "SERT";
        d.formProcedure = "UPK1";
        d.lookupTables = {"BB4"};
        d.form.title = "Редактирование файла K1 File";
        d.form.viewRule = lib::ViewRule::Level;
        d.form.deleteMode = 2; // the document is shown and deleted on OK
        d.form.fields = {
            {"Наименование:", "K1:NAME", "@s80"},
            {.prompt = "Путь к описаниям:", .kind = lib::FieldKind::Label},
            {.prompt = " ", .kind = lib::FieldKind::Label, .name = FolderText, .beside = true},
            {"Имя файла:", "K1:PATH", "@s100"},
            {.prompt = "...", .kind = lib::FieldKind::Button, .name = FileButton, .beside = true}};
        d.form.viewHides = {FileButton};
        d.form.numbering = {{"K1:K_NS", "K1:PP"}};
        d.form.setParent = [](rt::Record& r) { r.setInteger(K1::NS.index, bufferNumber(BB4::V)); };
        d.hooks.formEvent = documentEvent;
        return d;
    }();
    return d;
}

void UPK1()
{
    lib::runDictionaryForm(documentForm());
}

} // namespace standards
