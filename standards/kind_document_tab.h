// The "Описание" tab of the device kinds window: the kind's description documents (K1) with what
// each one is (a label, or its picture) and "Просмотр" or a click on the picture, which open it
// safely under the descriptions folder. Adding, changing and deleting go through UPK1; away from the
// centre only a change (a view) is offered.
#pragma once

#include "library/browse/view_browse.h"

#include <functional>
#include <memory>

namespace rt {
class TableCopy;
struct Event;
class Window;
} // namespace rt

namespace standards {

namespace kindDocumentControl {
inline constexpr const char* Documents = "?KindDocuments";
inline constexpr const char* Insert = "?InsertDocument";
inline constexpr const char* Change = "?ChangeDocument";
inline constexpr const char* Delete = "?DeleteDocument";
inline constexpr const char* Show = "?ShowDocument";
inline constexpr const char* Picture = "?DocumentPicture";
inline constexpr const char* Kind = "?DocumentKind";
} // namespace kindDocumentControl

class KindDocumentTab {
public:
    // Builds the tab's controls where the window adds controls now; kind gives the current kind.
    KindDocumentTab(rt::Window& w, rt::TableCopy& documents, std::function<int()> kind);
    ~KindDocumentTab();
    KindDocumentTab(const KindDocumentTab&) = delete;
    KindDocumentTab& operator=(const KindDocumentTab&) = delete;

    void windowShown();
    void restart();
    // Every event of the window; true when it was the tab's.
    bool take(const rt::Event& ev);
    lib::ViewBrowse& list() { return *list_; }

private:
    void follow();
    void form();
    void open();

    rt::Window& w_;
    rt::TableCopy& k1_;
    std::function<int()> kind_;
    int insert_ = 0, change_ = 0, delete_ = 0, show_ = 0, picture_ = 0, label_ = 0;
    std::unique_ptr<lib::ViewBrowse> list_;
};

} // namespace standards
