// The spelling dictionary (Hunspell with the Russian dictionary) and the window that walks the
// user through the unknown words of a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lib {

// Where the dictionary's two files are looked for: "<folder>/ru_RU.aff" and ".dic". The default
// folder is /usr/share/hunspell; tests point it elsewhere.
void setSpellDictionaryFolder(const std::string& folder);
std::string spellDictionaryFolder();

// Whether the dictionary could be loaded; else the message that tells the user why.
bool spellDictionaryReady(std::string* message = nullptr);

struct SpellingError {
    std::size_t offset = 0; // bytes into the UTF-8 text
    std::size_t length = 0;
    std::string word;
};
// Words of the text that the dictionary does not know (a ready dictionary is required).
std::vector<SpellingError> spellingErrors(std::string_view text);
std::vector<std::string> spellingSuggestions(const std::string& word);

// Shows each unknown word of the text in the window "Орфография" (replace, skip, stop) and returns
// the text with the replacements made. When the dictionary is missing it says so in a message box
// and returns the text unchanged, with *failed set.
std::string checkSpellingInteractively(const std::string& text, bool* failed = nullptr);

} // namespace lib
