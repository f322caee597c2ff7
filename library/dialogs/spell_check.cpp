/*
 * Finds the words of a UTF-8 text that Hunspell does not know and lets the user replace them one
 * by one. The Hunspell functions are looked up in a library loaded at run time, and the process
 * shares one dictionary handle. Checks and suggestions both get that handle from speller(), which
 * loads it on first use and again after the folder has changed; a null handle means no spelling.
 * The dialog takes the list of errors once, then steps through it while it edits a copy of the
 * text.
 */
#include "library/dialogs/spell_check.h"

#include "runtime/program/shared_library.h"
#include "runtime/values/text.h"
#include "runtime/windows/dialogs.h"
#include "runtime/windows/window.h"

#include <hunspell.h>

#include <QString>

#include <filesystem>
#include <memory>

namespace lib {

namespace {

// The spelling library, loaded with the first check: most starts never check a word.
struct SpellingLibrary {
    // Must stay the first member: the initializers below run in declaration order and look their
    // functions up in it.
    rt::SharedLibrary library{YARVEN_HUNSPELL_LIBRARY};
    decltype(&Hunspell_create) create = library.function<decltype(&Hunspell_create)>("Hunspell_create");
    decltype(&Hunspell_destroy) destroy = library.function<decltype(&Hunspell_destroy)>("Hunspell_destroy");
    decltype(&Hunspell_spell) spell = library.function<decltype(&Hunspell_spell)>("Hunspell_spell");
    decltype(&Hunspell_suggest) suggest = library.function<decltype(&Hunspell_suggest)>("Hunspell_suggest");
    decltype(&Hunspell_free_list) freeList =
        library.function<decltype(&Hunspell_free_list)>("Hunspell_free_list");

    // speller() tests this before the first call through any of the pointers.
    bool complete() const { return create && destroy && spell && suggest && freeList; }
};

SpellingLibrary& spelling()
{
    static SpellingLibrary library;
    return library;
}

struct DestroySpeller {
    void operator()(Hunhandle* h) const { spelling().destroy(h); }
};

struct Dictionary {
    std::string folder = "/usr/share/hunspell";
    // The folder last tried, whether or not the load succeeded. While it equals folder, speller()
    // gives back the earlier outcome.
    std::string loadedFrom;
    std::unique_ptr<Hunhandle, DestroySpeller> speller;
    std::string failure;
};

// One dictionary for the process: loading it takes a noticeable moment, and every program thread
// runs on the same OS thread.
Dictionary& dictionary()
{
    static Dictionary d;
    return d;
}

std::string affPath(const std::string& folder)
{
    return (std::filesystem::path(folder) / "ru_RU.aff").string();
}
std::string dicPath(const std::string& folder)
{
    return (std::filesystem::path(folder) / "ru_RU.dic").string();
}

// Returns the handle for the current folder. When the dictionary files or the library are missing
// it returns null and leaves the text for the user in failure.
Hunhandle* speller()
{
    Dictionary& d = dictionary();
    if (d.loadedFrom == d.folder)
        return d.speller.get();
    // Noted before the attempt, so a failed load is remembered too and is not repeated with each
    // call.
    d.loadedFrom = d.folder;
    // The old handle goes first, so that a failure below cannot leave the previous folder's
    // dictionary in use.
    d.speller.reset();
    d.failure.clear();
    const std::string aff = affPath(d.folder), dic = dicPath(d.folder);
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aff, ec) || !std::filesystem::is_regular_file(dic, ec)) {
        d.failure = "Проверка орфографии невозможна: не найден русский словарь Hunspell (" + dic +
                    "). Установите пакет hunspell-ru.";
        return nullptr;
    }
    if (!spelling().complete()) {
        d.failure = "Проверка орфографии невозможна: не загружена библиотека Hunspell (" +
                    spelling().library.error() + ").";
        return nullptr;
    }
    d.speller.reset(spelling().create(aff.c_str(), dic.c_str()));
    return d.speller.get();
}

bool wordChar(QChar c)
{
    // U+0301 is the combining acute accent, used as a stress mark; without it a stressed word
    // would be cut in two.
    return c.isLetter() || c == QChar(0x0301);
}

} // namespace

void setSpellDictionaryFolder(const std::string& folder)
{
    // Only stores the name: the next call of speller() sees the difference and reloads.
    dictionary().folder = folder;
}

std::string spellDictionaryFolder()
{
    return dictionary().folder;
}

bool spellDictionaryReady(std::string* message)
{
    const bool ready = speller() != nullptr;
    if (message)
        *message = ready ? std::string() : dictionary().failure;
    return ready;
}

std::vector<SpellingError> spellingErrors(std::string_view text)
{
    std::vector<SpellingError> errors;
    // Without a dictionary the list is empty, just as for a text without errors, so callers that
    // must tell the two apart ask spellDictionaryReady() first.
    Hunhandle* h = speller();
    if (!h)
        return errors;
    const QString t = QString::fromUtf8(text.data(), qsizetype(text.size()));
    qsizetype i = 0;
    while (i < t.size()) {
        if (!wordChar(t[i])) {
            ++i;
            continue;
        }
        // t[i] is a word character here, so end moves at least one place and the outer loop always
        // gets on.
        qsizetype end = i;
        // A hyphen between letters belongs to the word ("кое-где").
        while (end < t.size() &&
               (wordChar(t[end]) || (t[end] == '-' && end + 1 < t.size() && wordChar(t[end + 1]))))
            ++end;
        const QString word = t.mid(i, end - i);
        const std::string utf8 = word.toStdString();
        if (spelling().spell(h, utf8.c_str()) == 0) {
            SpellingError e;
            // i counts UTF-16 units, but the offset is in UTF-8 bytes. In "да нет" the second word
            // starts at i = 3 and at byte 5.
            e.offset = std::size_t(t.left(i).toUtf8().size());
            e.length = utf8.size();
            e.word = utf8;
            errors.push_back(e);
        }
        i = end;
    }
    return errors;
}

std::vector<std::string> spellingSuggestions(const std::string& word)
{
    std::vector<std::string> suggestions;
    Hunhandle* h = speller();
    if (!h)
        return suggestions;
    char** list = nullptr;
    const int count = spelling().suggest(h, &list, word.c_str());
    // The strings are copied, because the list goes back to Hunspell below.
    for (int i = 0; i < count; ++i)
        suggestions.emplace_back(list[i]);
    if (list != nullptr)
        spelling().freeList(h, &list, count);
    return suggestions;
}

std::string checkSpellingInteractively(const std::string& text, bool* failed)
{
    if (failed)
        *failed = false;
    std::string message;
    if (!spellDictionaryReady(&message)) {
        if (failed)
            *failed = true;
        rt::message(message, "Орфография", rt::MessageIcon::Exclamation);
        return text;
    }
    std::string result = text;
    std::vector<SpellingError> errors = spellingErrors(result);
    if (errors.empty())
        return result;

    rt::Window w("Орфография");
    w.addLabel("Нет в словаре:", "?UNKNOWNPROMPT");
    const int unknown = w.addLabel("", "?UNKNOWN");
    w.addLabel("Заменить на:", "?CHANGEPROMPT");
    const int change = w.addEntry("@S100", "?CHANGE");
    const int list = w.addList({"Варианты"}, "?SUGGESTIONS");
    const int replace = w.addButton("Заменить", "?REPLACE");
    const int skip = w.addButton("Пропустить", "?SKIP");
    const int cancel = w.addButton("Отменить", "?CANCEL");

    std::ptrdiff_t shift = 0; // how far replacements so far moved the later words
    std::size_t current = 0;
    std::vector<std::string> suggestions;
    auto show = [&] {
        const SpellingError& e = errors[current];
        w.setText(unknown, e.word);
        suggestions = spellingSuggestions(e.word);
        std::vector<std::vector<std::string>> rows;
        for (const auto& s : suggestions)
            rows.push_back({s});
        w.setRows(list, rows);
        w.setValue(change, suggestions.empty() ? e.word : suggestions.front());
        if (!suggestions.empty())
            w.setChoice(list, 1);
        w.select(change);
    };
    // After the last error the window closes at once; show() would read past the end of errors.
    auto advance = [&] {
        if (++current >= errors.size()) {
            w.close();
            return;
        }
        show();
    };
    show();
    // A modal dialog that steps through the text's words: its loop stays hand-written, the steps read in
    // place.
    rt::Event ev;
    while (w.next(ev)) {
        if (ev.number == rt::event::NewSelection && ev.control == list) {
            // Rows count from 1. The bounds test also covers an empty list of suggestions.
            int row = w.choice(list);
            if (row >= 1 && std::size_t(row) <= suggestions.size())
                w.setValue(change, suggestions[std::size_t(row) - 1]);
        } else if (ev.number == rt::event::Accepted && ev.control == list) {
            int row = w.choice(list);
            if (row >= 1 && std::size_t(row) <= suggestions.size())
                w.setValue(change, suggestions[std::size_t(row) - 1]);
        } else if (ev.number == rt::event::Accepted && ev.control == replace) {
            const SpellingError& e = errors[current];
            // A blank entry deletes the word from the text.
            const std::string by(rt::clip(w.value(change)));
            // Offsets refer to the original text. Once a 6-byte word has become an 8-byte one,
            // shift is 2, and a later word at byte 20 is replaced at byte 22.
            const std::size_t at = std::size_t(std::ptrdiff_t(e.offset) + shift);
            result.replace(at, e.length, by);
            shift += std::ptrdiff_t(by.size()) - std::ptrdiff_t(e.length);
            advance();
        } else if (ev.number == rt::event::Accepted && ev.control == skip) {
            advance();
        } else if (ev.number == rt::event::Accepted && ev.control == cancel) {
            // Replacements made so far stay in the result.
            w.close();
        }
    }
    return result;
}

} // namespace lib
