// Dictionaries registered by their descriptions: one call registers the browse and the form
// procedure under the names the description gives, and keeps the description so that one test can
// hold every registered dictionary against the table declarations (dictionaryFaults).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lib {

struct DictionaryDescription;

// Registers description.browseProcedure (runDictionaryBrowse) and description.formProcedure
// (runDictionaryForm), each when named. The description is kept by reference: it lives as
// long as the program (the dictionaries' descriptions are function-static).
void registerDictionary(const DictionaryDescription& description);
// The same for a description built when one of the program's names is first looked up (the
// procedure registry's registerLater): building the descriptions is left out of the program's start.
void registerDictionary(std::function<const DictionaryDescription&()> describe);

// The descriptions registered since the last clearDictionaries, in registration order; those
// registered to be built later are built first.
const std::vector<const DictionaryDescription*>& registeredDictionaries();
// Forgets them (at the installation's end, with the procedures).
void clearDictionaries();

// What in the description disagrees with the table declarations, one line each: a table, field or
// key that does not exist, a picture that is not valid, a colour's column, a form group or a
// procedure name that is missing. Empty when the description is sound.
std::vector<std::string> dictionaryFaults(const DictionaryDescription& description);

} // namespace lib
