// The format editor's window and its working state, shared by the files that build its parts: the
// job record and settings (editor_window.cpp), the job lines (editor_lines.cpp), the headers,
// footers and the Excel template (editor_settings.cpp).
#pragma once

#include "reports/format_editor/format_editor.h"

#include "data/directory/record_binding.h"
#include "library/forms/described_window.h"
#include "runtime/data/record_buffer.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {
class TableCopy;
}

namespace reports::format_editor {

class EditorWindow {
public:
    EditorWindow(rt::TableCopy& jobs, long request);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The whole procedure: opening, the window, closing; the response.
    long run();

    // ---- Parts of the description, in the window's order.
    static void describeRecord(lib::WindowDescription& d);
    static void describeParameters(lib::WindowDescription& d);
    static void describeHeaders(lib::WindowDescription& d);
    static void describeHtml(lib::WindowDescription& d);
    static void describeLines(lib::WindowDescription& d);

private:
    // editor_window.cpp
    bool open();
    void bindRecord();
    void takeRecord();
    void save();
    void cancel();
    void closeWith(long response);
    void refresh();

    // editor_lines.cpp
    void bindLines();
    void fillNameLists();
    void showLines();
    void showCurrentLine();
    void takeCurrentLine();
    void lineChanged(bool listChanged);
    void addOperation();
    void editLine();
    std::string formula(std::string_view mode, std::string_view text, std::string_view caption);
    void refreshLineControls();

    // editor_settings.cpp
    void bindSettings();
    void showHeadLists();
    void headOperation(bool footers, const std::string& what);
    void changeTemplate();
    void deleteTemplate();
    void paste();
    void refreshSettingControls();

    rt::TableCopy& jobs_;
    long request_;
    std::unique_ptr<lib::DescribedWindow> w_;
    long response_ = 2;
    bool numbered_ = false; // an insert added its record at opening

    rt::Record saved_;        // the record (with its memo) as it came
    rt::Record numberedCopy_; // the record as numbering added it
    std::string template_;    // the Excel template now
    bool templateChanged_ = false;

    jobs::JobEdit job_;
    LineList list_;

    // What the record's controls show.
    std::string NUM, GR, PGR, NAME, PSW, COMM, COUNT, DATKOR, HID;
    // The current line's controls.
    jobs::JobLine line_;
    std::string HCOLOR;
    // The name lists: operations, files and variables, the selected entry's fields.
    std::vector<NameEntry> operations_, files_, fields_;
    bool bold_ = false;              // the lists in bold type ("ж" on the button)
    data::RecordBindingPtr binding_; // the record's fields for formulas tested in the editor
};

} // namespace reports::format_editor
