// "Виды МИ", BRBB4Q1: the device kinds dictionary with the products, departments and medical
// services linked to the current kind, every link written at once by a press. In select mode
// (request 4) "Выбрать" ends with response 1 and the kind in the BB4 buffer.
#pragma once

namespace standards {

void BRBB4Q1();
void registerKindLinks();

namespace kindLinkControl {
inline constexpr const char* Kinds = "?KINDS";
inline constexpr const char* KindCount = "?KindCount";
inline constexpr const char* ShowDeleted = "?ShowDeleted";
inline constexpr const char* Find = "?Find";
inline constexpr const char* Insert = "?Insert";
inline constexpr const char* Change = "?Change";
inline constexpr const char* Delete = "?Delete";
inline constexpr const char* Select = "?Select";
inline constexpr const char* Close = "?Close";
inline constexpr const char* ZoomIn = "?ZoomIn";
inline constexpr const char* ZoomOut = "?ZoomOut";
inline constexpr const char* Sheet = "?LowerSheet";
// "Перечень МИ данного вида".
inline constexpr const char* Products = "?Products";
inline constexpr const char* Catalogue = "?Catalogue";
inline constexpr const char* AddProduct = "?AddProduct";
inline constexpr const char* RemoveProduct = "?RemoveProduct";
inline constexpr const char* FindProduct = "?FindProduct";
inline constexpr const char* ProductPinv = "?PRO:PINV";
inline constexpr const char* ProductSimn = "?PRO:SIMN";
inline constexpr const char* ProductCount = "?ProductCount";
// "Отделения ".
inline constexpr const char* Departments = "?KindDepartments";
inline constexpr const char* AllDepartments = "?AllDepartments";
inline constexpr const char* AddDepartment = "?AddDepartment";
inline constexpr const char* RemoveDepartment = "?RemoveDepartment";
inline constexpr const char* ReplaceDepartment = "?ReplaceDepartment";
// "РУ, связанные с видом".
inline constexpr const char* Services = "?KindServices";
inline constexpr const char* ServiceTree = "?ServiceTree";
inline constexpr const char* AddService = "?AddService";
inline constexpr const char* RemoveService = "?RemoveService";
inline constexpr const char* RemoveAllServices = "?RemoveAllServices";
inline constexpr const char* FindService = "?FindService";
} // namespace kindLinkControl

} // namespace standards
