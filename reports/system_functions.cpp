// The machine's facts and the locale items, as formulas read them. Nothing here changes the
// desktop's or the system's settings: a locale item set by a formula lives in this process only.
#include "reports/program_functions.h"

#include "library/dialogs/job_state.h"
#include "runtime/values/text.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include <map>
#include <mutex>

namespace reports {
namespace {

// The screen's metrics that a desktop has: 0 and 1 the screen's width and height, 16 and 17 the
// area left to windows.
int screenMetric(long index)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    switch (index) {
    case 0:
        return screen->geometry().width();
    case 1:
        return screen->geometry().height();
    case 16:
        return screen->availableGeometry().width();
    case 17:
        return screen->availableGeometry().height();
    default:
        return 0;
    }
}

// ---- The locale items: the user's (1024) and the system's (2048), seeded alike from the Russian
// conventions.

constexpr int LocaleDecimal = 14;

using LocaleItems = std::map<long, std::string>;

LocaleItems russianItems()
{
    return {{1, "0419"},       {2, "Русский"},        {3, "RUS"},           {5, "7"},
            {6, "Россия"},     {7, "RUS"},            {12, ";"},            {13, "1"},
            {LocaleDecimal, ","}, {15, "\u00A0"},     {16, "3;0"},          {17, "2"},
            {20, "₽"},         {21, ","},             {22, ","},            {23, "\u00A0"},
            {24, "3;0"},       {25, "2"},             {29, "."},            {30, ":"},
            {31, "dd.MM.yyyy"}, {32, "d MMMM yyyy 'г.'"}, {33, "1"},        {35, "1"}};
}

struct Locales {
    std::mutex mutex;
    LocaleItems user = russianItems();
    LocaleItems system = russianItems();
};

Locales& locales()
{
    static Locales l;
    return l;
}

} // namespace

std::string SysMetrics(std::string_view index, std::string_view, std::string_view)
{
    return std::to_string(screenMetric(lib::textNumber(index)));
}

std::string SysInfo(std::string_view, std::string_view, std::string_view)
{
    if (lib::RuntimeOnly(3))
        return {};
    return "0";
}

std::string LocInfo(std::string_view item, std::string_view value, std::string_view system)
{
    if (lib::RuntimeOnly(3))
        return {};
    const std::string word(rt::clip(lib::upperText(lib::trimLeft(item))));
    long number = 0;
    if (word == "LOCSEP")
        number = LocaleDecimal;
    else if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
        number = lib::textNumber(word);
    else
        return "Er=" + std::string(item);
    Locales& l = locales();
    std::lock_guard lock(l.mutex);
    LocaleItems& items = rt::blank(system) ? l.user : l.system;
    const std::string v = lib::trimLeft(value);
    if (!rt::blank(v) && v[0] != '<') {
        std::string text = rt::firstChars(value, 299);
        items[number] = text;
        return text;
    }
    const auto found = items.find(number);
    return found == items.end() || found->second.empty() ? "Нет значения!" : found->second;
}

std::string OsVersion(std::string_view word)
{
    if (rt::clip(lib::upperText(lib::trimLeft(word))) == "OSVER")
        return QSysInfo::prettyProductName().toStdString() + " " + QSysInfo::kernelVersion().toStdString();
    return "Er=" + std::string(word);
}

} // namespace reports
