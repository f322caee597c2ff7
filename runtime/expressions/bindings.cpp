#include "runtime/expressions/bindings.h"

#include <algorithm>
#include <atomic>

#include "runtime/expressions/names.h"
#include "runtime/expressions/value.h"
#include "runtime/values/collation.h"
#include "runtime/values/runtime_texts.h"
#include "runtime/values/utf8.h"

namespace rt {

namespace {

// One counter for all scopes, so that a generation number never means two different states, even
// when a scope is destroyed and another is created at the same address.
std::atomic<std::uint64_t> generationCounter{1};

std::uint64_t nextGeneration()
{
    return generationCounter.fetch_add(1, std::memory_order_relaxed);
}

thread_local Bindings* installed = nullptr;
BindingsProvider provider = nullptr;

} // namespace

void BoundRecord::getRecord(std::string& out) const
{
    out.clear();
    Value v;
    for (int i = 0; i < fieldCount(); ++i) {
        getField(i, v);
        appendValueText(out, v);
    }
}

std::string normalName(std::string_view name)
{
    return upperText(name);
}

bool validName(std::string_view name)
{
    if (name.empty())
        return false;
    std::size_t pos = 0;
    if (!names::startsName(utf8::next(name, pos)))
        return false;
    bool afterColon = false;
    while (pos < name.size()) {
        const char32_t c = utf8::next(name, pos);
        if (c == ':') {
            if (afterColon)
                return false;
            afterColon = true;
        } else if (names::continuesName(c)) {
            afterColon = false;
        } else {
            return false;
        }
    }
    return !afterColon;
}

void SharedNames::addField(std::string_view name, int key, int field)
{
    if (validName(name))
        names_.insert_or_assign(normalName(name), Name{key, field, nullptr});
}

void SharedNames::addRecord(std::string_view prefix, int key)
{
    std::string name(prefix);
    if (!name.empty() && name.back() != ':')
        name += ':';
    name += "RECORD";
    addField(name, key, -1);
}

void SharedNames::addProcedure(std::string_view name, int parameters, FormulaProcedure procedure)
{
    if (parameters < 0 || parameters > MaxProcedureParameters || !procedure || !validName(name))
        return;
    auto b = std::make_shared<Binding>();
    b->kind = Binding::Kind::Procedure;
    b->parameters = parameters;
    b->procedure = std::move(procedure);
    b->from = this;
    names_.insert_or_assign(normalName(name), Name{0, -1, std::move(b)});
}

const SharedNames::Name* SharedNames::find(std::string_view upperName) const
{
    const auto it = names_.find(upperName);
    return it == names_.end() ? nullptr : &it->second;
}

namespace {

Binding sharedBinding(const SharedNames& names, void* context, const SharedNames::Name& name)
{
    if (name.procedure) {
        Binding b = *name.procedure;
        b.from = &names;
        return b;
    }
    Binding b;
    b.kind = name.field < 0 ? Binding::Kind::Record : Binding::Kind::Field;
    b.record = &names.recordOf(context, name.key);
    b.field = name.field < 0 ? 0 : name.field;
    b.from = &names;
    return b;
}

} // namespace

Bindings::Bindings() : generation_(nextGeneration()) {}

Bindings::~Bindings() = default;

bool Bindings::add(std::string_view name, Binding binding)
{
    if (!validName(name))
        return false;
    std::string key = normalName(name);
    binding.level = level_;
    // A shared name not yet used is bound from its set first, so that this binding replaces or
    // shadows it as it would the same name bound one by one.
    if (!shared_.empty() && !names_.contains(key) &&
        std::any_of(shared_.begin(), shared_.end(), [&](const Shared& s) { return s.names->find(key); }))
        bindShared(key);
    auto& stack = names_[key];
    // A new object even when replacing: a running evaluation may still hold the old one.
    std::shared_ptr<const Binding> made = std::make_shared<Binding>(std::move(binding));
    if (!stack.empty() && stack.back()->level == level_) {
        stack.back() = std::move(made);
    } else {
        stack.push_back(std::move(made));
        if (level_ > 0)
            boundAtLevel_.back().push_back(std::move(key));
    }
    generation_ = nextGeneration();
    return true;
}

bool Bindings::bindProcedure(std::string_view name, int parameters, FormulaProcedure procedure)
{
    if (parameters < 0 || parameters > MaxProcedureParameters || !procedure)
        return false;
    Binding b;
    b.kind = Binding::Kind::Procedure;
    b.parameters = parameters;
    b.procedure = std::move(procedure);
    return add(name, std::move(b));
}

bool Bindings::bindVariable(std::string_view name, std::string& text)
{
    Binding b;
    b.kind = Binding::Kind::Text;
    b.text = &text;
    return add(name, std::move(b));
}

bool Bindings::bindField(std::string_view name, BoundRecord& record, int field)
{
    if (field < 0 || field >= record.fieldCount())
        return false;
    Binding b;
    b.kind = Binding::Kind::Field;
    b.record = &record;
    b.field = field;
    return add(name, std::move(b));
}

int Bindings::bindFields(BoundRecord& group)
{
    int bound = 0;
    for (int i = 0; i < group.fieldCount(); ++i) {
        if (bindField(group.fieldLabel(i), group, i))
            ++bound;
    }
    return bound;
}

int Bindings::bindRecord(BoundRecord& record, std::string_view prefix)
{
    const int bound = bindFields(record);
    Binding b;
    b.kind = Binding::Kind::Record;
    b.record = &record;
    std::string name(prefix);
    if (!name.empty() && name.back() != ':')
        name += ':';
    name += "RECORD";
    add(name, std::move(b));
    return bound;
}

void Bindings::unbindRecord(const BoundRecord& record)
{
    const BoundRecord* const one[] = {&record};
    unbindRecords(one);
}

void Bindings::unbindRecords(std::span<const BoundRecord* const> records)
{
    std::vector<const BoundRecord*> sorted(records.begin(), records.end());
    std::sort(sorted.begin(), sorted.end());
    const auto listed = [&](const auto& b) {
        return b->record && std::binary_search(sorted.begin(), sorted.end(), b->record);
    };
    for (auto it = names_.begin(); it != names_.end();) {
        auto& stack = it->second;
        std::erase_if(stack, listed);
        it = stack.empty() && shared_.empty() ? names_.erase(it) : std::next(it);
    }
    generation_ = nextGeneration();
}

void Bindings::share(const SharedNames& names, void* context)
{
    const auto known =
        std::find_if(shared_.begin(), shared_.end(), [&](const Shared& s) { return s.names == &names; });
    const bool same = known != shared_.end() && known->context == context;
    if (!same) {
        // Names taken in from another context go with the records they were bound to.
        if (known != shared_.end())
            unshare(names);
        shared_.push_back({&names, context, level_});
    }
    // The names met so far (bound, or emptied since) take the set's meaning now, as they would the
    // same names bound now; the others are bound from the set when first looked up.
    std::vector<std::string> taken;
    for (const auto& [key, stack] : names_)
        if (names.find(key))
            taken.push_back(key);
    for (const std::string& key : taken)
        add(key, sharedBinding(names, context, *names.find(key)));
    generation_ = nextGeneration();
}

void Bindings::unshare(const SharedNames& names)
{
    std::erase_if(shared_, [&](const Shared& s) { return s.names == &names; });
    for (auto it = names_.begin(); it != names_.end();) {
        auto& stack = it->second;
        std::erase_if(stack, [&](const auto& b) { return b->from == &names; });
        it = stack.empty() && shared_.empty() ? names_.erase(it) : std::next(it);
    }
    generation_ = nextGeneration();
}

void Bindings::unshare(const SharedNames& names, const void* context)
{
    if (std::any_of(shared_.begin(), shared_.end(),
                    [&](const Shared& s) { return s.names == &names && s.context == context; }))
        unshare(names);
}

std::shared_ptr<const Binding> Bindings::bindShared(std::string_view upperName) const
{
    // Every set that holds the name, in the order they were taken in, as each would have bound it
    // on its own level: a later one on the same level replaces an earlier one. From now on the name
    // has its entry, even an empty one, and is never bound from a set again: what unbinds it later
    // unbinds it as it would a name bound one by one.
    std::string key(upperName);
    auto& stack = names_[key];
    for (const Shared& s : shared_) {
        const SharedNames::Name* name = s.names->find(upperName);
        if (!name)
            continue;
        std::shared_ptr<const Binding> made;
        // A procedure taken in on level 0 is the set's own binding, shared by every scope.
        if (name->procedure && s.level == name->procedure->level && name->procedure->from == s.names) {
            made = name->procedure;
        } else {
            Binding b = sharedBinding(*s.names, s.context, *name);
            b.level = s.level;
            made = std::make_shared<Binding>(std::move(b));
        }
        if (!stack.empty() && stack.back()->level == s.level) {
            stack.back() = std::move(made);
        } else {
            stack.push_back(std::move(made));
            if (s.level > 0)
                boundAtLevel_[std::size_t(s.level - 1)].push_back(key);
        }
    }
    // Bound for what it already meant: resolutions made before stay valid.
    return stack.empty() ? nullptr : stack.back();
}

int Bindings::openLevel()
{
    ++level_;
    boundAtLevel_.emplace_back();
    return level_;
}

bool Bindings::closeLevel()
{
    if (level_ == 0)
        return false;
    std::erase_if(shared_, [&](const Shared& s) { return s.level == level_; });
    for (const std::string& key : boundAtLevel_.back()) {
        auto it = names_.find(key);
        if (it == names_.end())
            continue; // dropped by unbindRecord
        auto& stack = it->second;
        while (!stack.empty() && stack.back()->level == level_)
            stack.pop_back();
        // A name emptied here keeps its entry while names are shared: it was met, and is not
        // bound from a shared set again.
        if (stack.empty() && shared_.empty())
            names_.erase(it);
    }
    boundAtLevel_.pop_back();
    --level_;
    generation_ = nextGeneration();
    return true;
}

std::shared_ptr<const Binding> Bindings::find(std::string_view upperName) const
{
    auto it = names_.find(upperName);
    if (it != names_.end())
        return it->second.empty() ? nullptr : it->second.back();
    return shared_.empty() ? nullptr : bindShared(upperName);
}

bool Bindings::isBound(std::string_view name) const
{
    return find(normalName(name)) != nullptr;
}

std::string Bindings::call(std::string_view name, std::vector<std::string> params) const
{
    const auto b = find(normalName(name));
    if (!b || b->kind != Binding::Kind::Procedure || !b->procedure)
        return {};
    params.resize(std::size_t(std::max(0, b->parameters)));
    return b->procedure(std::span<const std::string>(params.data(), params.size()));
}

bool Bindings::assign(std::string_view name, std::string_view text)
{
    const auto b = find(normalName(name));
    if (!b)
        return false;
    switch (b->kind) {
    case Binding::Kind::Text:
        b->text->assign(text.data(), text.size());
        return true;
    case Binding::Kind::Field:
        return b->record->setField(b->field, text);
    case Binding::Kind::Procedure:
    case Binding::Kind::Record:
        return false;
    }
    return false;
}

void Bindings::setError(int code, std::string_view detail)
{
    errorCode_ = code;
    errorText_ = code == 0 ? std::string() : rt::errorText(code);
    errorDetail_.assign(detail.data(), detail.size());
}

void Bindings::clearError()
{
    errorCode_ = 0;
    errorText_.clear();
    errorDetail_.clear();
}

void setBindingsProvider(BindingsProvider p)
{
    provider = p;
}

Bindings& currentBindings()
{
    if (provider) {
        if (Bindings* own = provider())
            return *own;
    }
    if (installed)
        return *installed;
    thread_local Bindings own;
    return own;
}

void setCurrentBindings(Bindings* bindings)
{
    installed = bindings;
}

CurrentBindingsScope::CurrentBindingsScope(Bindings& bindings) : previous_(installed)
{
    installed = &bindings;
}

CurrentBindingsScope::~CurrentBindingsScope()
{
    installed = previous_;
}

} // namespace rt
