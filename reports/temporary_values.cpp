// Temporary values: the thread's named texts (TS_, T_), its totals under two keys (TT_) and the
// process-wide number associations (TAS, TASD, TUNAS).
#include <map>
#include <mutex>

#include "reports/formula_functions.h"
#include "reports/formula_state.h"
#include "reports/text_helpers.h"
#include "reports/vocabulary.h"
#include "runtime/expressions/bindings.h"
#include "runtime/expressions/value.h"

namespace reports {
namespace {

// Names are upper-cased and cut to 255 characters before they become map keys. TAS, TASD and TUNAS
// all have to come through here to meet the same entry: 'rate' and 'RATE' are one name.
std::string tempName(std::string_view name)
{
    return std::string(rt::clip(rt::firstChars(rt::upperText(name), 255)));
}

void resetErrors()
{
    lib::ERR_("1");
}

std::string decimalSum(std::string_view a, std::string_view b)
{
    return rt::numberText(rt::textToNumber(a) + rt::textToNumber(b));
}

// One object serves every thread, so names and nextIndex are touched only with mutex held.
// Automatic indexes start at -101 and go down, away from -1, which TUNAS takes as "remove all".
struct Associations {
    std::mutex mutex;
    std::map<std::string, std::map<std::int32_t, std::int32_t>> names;
    std::int32_t nextIndex = -101;
};

Associations& associations()
{
    static Associations a;
    return a;
}

} // namespace

// GET has to pass only RuntimeOnly(3). The other operations must pass RuntimeOnly(2) as well and
// answer with its error text when refused.
std::string TT_(std::string_view op, std::string_view key1, std::string_view key2, std::string_view value)
{
    if (RuntimeOnly(3))
        return "";
    const std::string operation = upperTrimmed(op);
    const std::string k1 = rt::firstChars(upperTrimmed(ParamValue(key1)), 255);
    const std::string k2 = rt::firstChars(upperTrimmed(ParamValue(key2)), 255);
    auto& totals = formulaState().tempTotals;
    // An exact match: an empty key finds only an entry stored with an empty key, whereas in
    // matches below an empty key fits every entry.
    auto find = [&]() -> TempTotal* {
        for (TempTotal& t : totals)
            if (rt::compareText(t.N1_, k1) == 0 && rt::compareText(t.N2_, k2) == 0)
                return &t;
        return nullptr;
    };
    auto matches = [&](const TempTotal& t) {
        return (k1.empty() || rt::compareText(t.N1_, k1) == 0) &&
               (k2.empty() || rt::compareText(t.N2_, k2) == 0);
    };
    if (operation == "GET") {
        if (TempTotal* t = find())
            return t->VV_;
        resetErrors();
        return "";
    }
    if (RuntimeOnly(2))
        return ERR();
    // The entry is looked up again at the end because v has been moved away; the caller gets the
    // text as it was cut to TempValueWidth.
    auto store = [&](std::string v) -> std::string {
        v = rt::firstChars(v, TempValueWidth);
        if (TempTotal* t = find())
            t->VV_ = std::move(v);
        else
            totals.push_back(TempTotal{k1, k2, std::move(v)});
        return find()->VV_;
    };
    if (operation == "SET")
        return store(std::string(value));
    // The first SUM under a key pair stores the value as it came, without decimalSum; '5' and then
    // '3' gives 8.
    if (operation == "SUM") {
        TempTotal* t = find();
        return store(t ? decimalSum(t->VV_, value) : std::string(value));
    }
    if (operation == "AMOUNT") {
        TempTotal* t = find();
        return store(t ? decimalSum(t->VV_, "1") : std::string("1"));
    }
    // CLEAR blanks the values but keeps the entries, so RECORDS and AMOUNT1 still count them; FREE
    // removes them.
    if (operation == "CLEAR") {
        for (TempTotal& t : totals)
            if (matches(t))
                t.VV_.clear();
        return "";
    }
    if (operation == "SUM1" || operation == "AMOUNT1") {
        std::string sum;
        for (const TempTotal& t : totals)
            if (matches(t))
                sum =
                    rt::firstChars(decimalSum(sum, operation == "SUM1" ? std::string_view(t.VV_) : "1"), 40);
        return sum;
    }
    if (operation == "RECORDS") {
        // Two keys that read as zero count all entries, so '0' and '0' do not look for keys named
        // '0' as SUM1 would.
        const bool all = rt::textToNumber(k1).isZero() && rt::textToNumber(k2).isZero();
        std::int64_t n = 0;
        for (const TempTotal& t : totals)
            if (all || matches(t))
                ++n;
        return numberText(n);
    }
    if (operation == "FREE") {
        totals.clear();
        return "";
    }
    return "Er TT_ " + operation;
}

// Index 0 asks for an automatic one: the first such call, TAS('A', '0', '7'), stores 7 under -101
// and returns -101, which TASD needs to read it back. A pair that exists is overwritten.
std::string TAS(std::string_view name, std::string_view index, std::string_view value)
{
    Associations& a = associations();
    std::lock_guard lock(a.mutex);
    std::int32_t i = std::int32_t(wholeNumber(index));
    if (i == 0)
        i = a.nextIndex--;
    a.names[tempName(name)][i] = std::int32_t(wholeNumber(value));
    return numberText(i);
}

// An unknown name or index gives "0", the same answer as a stored zero.
std::string TASD(std::string_view name, std::string_view index)
{
    Associations& a = associations();
    std::lock_guard lock(a.mutex);
    auto it = a.names.find(tempName(name));
    if (it == a.names.end())
        return "0";
    auto pair = it->second.find(std::int32_t(wholeNumber(index)));
    return pair == it->second.end() ? "0" : numberText(pair->second);
}

std::string TUNAS(std::string_view name, std::string_view index)
{
    Associations& a = associations();
    std::lock_guard lock(a.mutex);
    auto it = a.names.find(tempName(name));
    if (it == a.names.end())
        return "";
    const std::int32_t i = std::int32_t(wholeNumber(index));
    if (i == -1)
        it->second.clear();
    else
        it->second.erase(i);
    return "";
}

} // namespace reports
