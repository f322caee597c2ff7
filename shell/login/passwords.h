// Secrets of the login: users' passwords and the access codes are kept only as salted hashes
// (libcrypt, yescrypt), never in clear. A user's hash lives in the table ZUSERPW of the user file
// USER_MT.TPS, keyed by the user record's position, since ZUS:PASS is too short to hold one; the
// access codes live hashed in the global settings.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "library/dialogs/date_dialogs.h"

namespace shell {

// A salted hash of the text; '' when hashing failed.
std::string hashSecret(std::string_view clear);
// Whether the typed text (trailing blanks ignored) matches the hash.
bool secretMatches(std::string_view typed, std::string_view hash);

// The user whose record is in ZUSER's buffer at position userId (ZUSER's record id).
// Stores the hash of the password (trailing blanks ignored); false when it could not be written.
bool storeUserPassword(std::int64_t userId, std::string_view clear);
void removeUserPassword(std::int64_t userId);
// Removes the hashes of users that no longer exist (after a group's users went with it).
void pruneUserPasswords(const std::set<std::int64_t>& liveUsers);
// Whether the user has a password at all: a stored hash, or a text left in ZUS:PASS by an older
// user file.
bool userHasPassword(std::int64_t userId, std::string_view legacyPass);
// Checks the typed password: against the stored hash, else against the old clear ZUS:PASS (an
// empty one being the empty password).
bool userPasswordMatches(std::int64_t userId, std::string_view legacyPass, std::string_view typed);

// The user form's password entry takes what the password dialog takes (lib::PasswordPicture); the
// hash, not ZUS:PASS, keeps the password.
using lib::PasswordPicture;

// The password dialog ("Введите пароль" or the title given), with a line naming what it asks for,
// that checks what is typed with the function: a wrong password keeps it open, says so in a line of
// its own and clears the entry. True when accepted, false when cancelled.
bool askSecret(const std::function<bool(const std::string&)>& accepts, const std::string& what,
               const std::string& title = {});

// The access codes, global settings holding a hash: ADMINCODE guards the level cycle and the empty
// user table at the centre, CENTERCODE the switch to the centre.
inline constexpr const char* AdminCodeSetting = "ADMINCODE";
inline constexpr const char* CenterCodeSetting = "CENTERCODE";
// What an installer calls to set a code: stores its hash, hidden, in the global settings.
void setAccessCode(std::string_view setting, std::string_view clear);
// Asks for the code, the dialog naming which code it asks for: false, with a message naming the
// setting, when the code is not set; false when the dialog was cancelled.
enum class CodeAnswer { Accepted, Cancelled, NotSet };
CodeAnswer askAccessCode(std::string_view setting, const std::string& title = {});

} // namespace shell
