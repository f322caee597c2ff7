/*
 * Turns typed secrets into hashes, stores them and checks later entries against them. Users'
 * hashes go to a table inside the user file, opened anew for each operation, while access codes go
 * to the global settings. Both kinds pass through hashSecret on the way in and secretMatches on
 * the way back, which share one lazily loaded hashing library. Failures come back as an empty
 * string or false, so callers see no exception from a library that lacks the functions.
 */
#include "shell/login/passwords.h"

#include <utility>

#include <crypt.h>

#include <cstring>
#include <memory>

#include "data/directory/table_file_names.h"
#include "data/directory/thread_tables.h"
#include "data/tables/ZUSER.h"
#include "library/stores/settings_store.h"
#include "runtime/data/data_session.h"
#include "runtime/data/table_copy.h"
#include "runtime/program/shared_library.h"
#include "runtime/threads/events.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

namespace shell {
namespace {

const rt::TableDescription& hashTable()
{
    static const rt::TableDescription d = [] {
        rt::TableDescription t;
        t.label = "ZUSERPW";
        t.prefix = "ZUP";
        t.file = "USER_MT.TPS";
        t.nameInFile = "ZUSERPW";
        t.perThread = false;
        t.fields = {{"ZUP:ID", rt::FieldType::Long}, {"ZUP:HASH", rt::FieldType::String, 200}};
        rt::KeyDescription key;
        key.label = "ZUP:KID";
        key.unique = true;
        key.components = {{0, false}};
        t.keys = {key};
        return t;
    }();
    return d;
}

// The user file that ZUSER is named to now.
std::string userFile()
{
    // The table's name may carry a part after "\!" that selects a table within the file. For
    // "USER_MT.TPS\!ZUSER" the mark is found at 11, leaving "USER_MT.TPS"; a name without the mark
    // is used whole. The hashes thus follow ZUSER wherever it is pointed.
    const std::string& name = data::tableFileName(ZUSER::table.number);
    const std::size_t at = name.find("\\!");
    return at == std::string::npos ? name : name.substr(0, at);
}

// Opens the hash table of the user file; nullptr when it cannot be opened.
std::unique_ptr<rt::TableCopy> openHashes()
{
    auto table = std::make_unique<rt::TableCopy>(hashTable(), data::processSession());
    if (table->create(userFile()) != 0) {
        return nullptr;
    }
    return table;
}

// Looks the user up by the unique key and, on success, leaves the row in the table's buffer.
// storedHash reads the hash from there, and the put and erase calls of the other functions act on
// that row.
bool findHash(rt::TableCopy& table, std::int64_t userId)
{
    table.record().clear();
    table.record().setInteger(0, userId);
    return table.get(0) == 0;
}

std::string storedHash(std::int64_t userId)
{
    auto table = openHashes();
    if (!table || !findHash(*table, userId)) {
        return {};
    }
    std::string hash(rt::clip(table->record().text(1)));
    table->close();
    return hash;
}

// The hashing library, loaded with the first password hashed or checked; without it no secret is
// stored and none matches.
struct HashingLibrary {
    // Must stay the first member: members are initialised in declaration order, and both lookups
    // below need the loaded library.
    rt::SharedLibrary library{YARVEN_CRYPT_LIBRARY};
    decltype(&crypt_gensalt_rn) gensalt = library.function<decltype(&crypt_gensalt_rn)>("crypt_gensalt_rn");
    decltype(&crypt_r) hash = library.function<decltype(&crypt_r)>("crypt_r");
};

HashingLibrary& hashing()
{
    static HashingLibrary library;
    return library;
}

// The returned text lies inside data, so the caller must keep data alive for as long as it uses
// the result.
const char* hashPhrase(const std::string& phrase, const char* setting, crypt_data& data)
{
    // crypt_r expects a zeroed work area before its first use.
    std::memset(&data, 0, sizeof data);
    return hashing().hash ? hashing().hash(phrase.c_str(), setting, &data) : nullptr;
}

} // namespace

std::string hashSecret(std::string_view clear)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // The prefix picks yescrypt, the 0 its default cost, and the null pointer lets the library
    // draw the random salt itself, so hashing one password twice gives two different texts.
    if (!hashing().gensalt || hashing().gensalt("$y$", 0, nullptr, 0, setting, sizeof setting) == nullptr) {
        return {};
    }
    crypt_data data;
    // Clipped here exactly as in secretMatches: "abc  " and "abc" count as the same password.
    // Changing one side alone would lock users out.
    const std::string phrase(rt::clip(clear));
    const char* hash = hashPhrase(phrase, setting, data);
    // libcrypt can report failure by a text starting with '*' instead of null; that must not be
    // stored as a hash.
    if (hash == nullptr || hash[0] == '*') {
        return {};
    }
    return hash;
}

bool secretMatches(std::string_view typed, std::string_view hash)
{
    const std::string stored(rt::clip(hash));
    // Text that is not in the "$" format is refused before hashing, so a clear text left in the
    // store never matches.
    if (stored.empty() || stored[0] != '$') {
        return false;
    }
    crypt_data data;
    const std::string phrase(rt::clip(typed));
    // The stored hash serves as the setting: it carries the method, cost and salt, so the same
    // phrase yields the same full text again.
    const char* again = hashPhrase(phrase, stored.c_str(), data);
    return again != nullptr && again[0] != '*' && stored == again;
}

bool storeUserPassword(std::int64_t userId, std::string_view clear)
{
    const std::string hash = hashSecret(clear);
    auto table = openHashes();
    if (hash.empty() || !table) {
        return false;
    }
    // Decides between rewriting the user's row and adding one, since the key allows a single row
    // per user. Both fields are set afterwards because a failed lookup leaves no usable row.
    const bool found = findHash(*table, userId);
    table->record().setInteger(0, userId);
    table->record().setText(1, hash);
    const int rc = found ? table->put() : table->add();
    table->close();
    return rc == 0;
}

void removeUserPassword(std::int64_t userId)
{
    auto table = openHashes();
    if (table && findHash(*table, userId)) {
        table->erase();
    }
}

// Walks the whole table by its key; an empty set therefore removes every hash.
void pruneUserPasswords(const std::set<std::int64_t>& liveUsers)
{
    auto table = openHashes();
    if (!table || table->setStart(0) != 0) {
        return;
    }
    while (table->next() == 0) {
        if (liveUsers.count(table->record().integer(0)) == 0) {
            table->erase(); // the read position stays where it was
        }
    }
}

bool userHasPassword(std::int64_t userId, std::string_view legacyPass)
{
    const std::string hash = storedHash(userId);
    if (!hash.empty()) {
        // A row may hold the hash of an empty password, so its presence alone does not mean that
        // the user has one.
        return !secretMatches("", hash);
    }
    return !rt::clip(legacyPass).empty();
}

bool userPasswordMatches(std::int64_t userId, std::string_view legacyPass, std::string_view typed)
{
    const std::string hash = storedHash(userId);
    if (!hash.empty()) {
        return secretMatches(typed, hash);
    }
    return rt::clip(typed) == rt::clip(legacyPass);
}

bool askSecret(const std::function<bool(const std::string&)>& accepts, const std::string& what,
               const std::string& title)
{
    lib::PasswordQuestion question;
    question.title = title;
    question.what = what;
    question.sayWrong = true;
    return lib::askPassword(question, accepts);
}

namespace {

// What the dialog says it asks for, by the setting that keeps the code.
std::string codeName(std::string_view setting)
{
    static constexpr std::pair<std::string_view, const char*> names[] = {
        {AdminCodeSetting, "Код администратора"},
        {CenterCodeSetting, "Код центра"},
        {"JOBGROUPCODE", "Код скрытой группы отчетов"},
    };
    for (const auto& [name, text] : names) {
        if (name == setting) {
            return text;
        }
    }
    return "Код доступа " + std::string(setting);
}

} // namespace

void setAccessCode(std::string_view setting, std::string_view clear)
{
    lib::Prop("GLOSET", setting, hashSecret(clear), "Код доступа", "1");
}

CodeAnswer askAccessCode(std::string_view setting, const std::string& title)
{
    const std::string hash(rt::clip(lib::Glo(setting)));
    // With no code set there is nothing to compare with, so the user gets the message and no
    // dialog opens.
    if (hash.empty()) {
        rt::message("Код доступа не задан: глобальная настройка " + std::string(setting), {},
                    rt::MessageIcon::Hand);
        return CodeAnswer::NotSet;
    }
    return askSecret([&](const std::string& typed) { return secretMatches(typed, hash); }, codeName(setting),
                     title)
               ? CodeAnswer::Accepted
               : CodeAnswer::Cancelled;
}

} // namespace shell
