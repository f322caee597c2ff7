/*
 * Turns RTF bytes into the content of a Qt text document in a single forward pass. readRichText()
 * checks the opening bytes and empties the document, then a Reader walks the input with one
 * position, pos_, shared by the main loop and the control word parser. Braces save and restore the
 * character state, control words change it, and characters end up in text(), which gathers those
 * of one format into a run. A run reaches the document only through flush(), so that must happen
 * before a paragraph break and once more after the last byte.
 */
#include "library/lists/rich_text.h"

#include "runtime/values/text.h"

#include <QByteArray>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lib {
namespace {

// Groups that hold no text of the document: tables, descriptions, pictures and the like.
constexpr std::string_view SkippedDestinations[] = {
    "fonttbl",    "colortbl",     "stylesheet", "info",
    "pict",       "object",       "header",     "headerl",
    "headerr",    "headerf",      "footer",     "footerl",
    "footerr",    "footerf",      "listtable",  "listoverridetable",
    "rsidtbl",    "generator",    "themedata",  "colorschememapping",
    "datastore",  "latentstyles", "xmlnstbl",   "fldinst",
    "pntext",     "pntxta",       "pntxtb",     "footnote",
    "annotation", "revtbl",       "filetbl",    "nonshppict",
    "shp",        "mmathPr",      "userprops",  "docvar",
    "bkmkstart",  "bkmkend",      "background", "listtext"};

// Control words that stand for one character.
struct NamedCharacter {
    std::string_view word;
    char16_t character;
};
// Tables are not built: a cell ends in a tab and a row in a paragraph break. U+2028 breaks the
// line without starting a new paragraph.
constexpr NamedCharacter NamedCharacters[] = {
    {"tab", u'\t'},           {"line", u'\u2028'},      {"lquote", u'\u2018'}, {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}, {"emdash", u'\u2014'}, {"endash", u'\u2013'},
    {"bullet", u'\u2022'},    {"cell", u'\t'},          {"emspace", u' '},     {"enspace", u' '}};

// The whole struct is copied onto the stack at "{" and put back at "}", so a setting made inside a
// group, skip included, ends with that group, and a nested group starts with its parent's values.
struct CharacterState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;  // the font size in half points; 0 when the text does not give it
    int unicodeSkip = 1; // alternate characters after a "\uN"
    bool skip = false;   // inside a group whose text is not shown
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    Reader(const QByteArray& in, QTextDocument& document) : in_(in), cursor_(&document) {}

    void read()
    {
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                stack_.push_back(state_);
                groupStart_ = true;
                skipCount_ = 0;
                continue;
            }
            if (c == '}') {
                // A surplus "}" is ignored and leaves the state as it is.
                if (!stack_.empty()) {
                    state_ = stack_.back();
                    stack_.pop_back();
                }
                groupStart_ = false;
                skipCount_ = 0;
                continue;
            }
            if (c == '\\') {
                control();
                continue;
            }
            groupStart_ = false;
            // Raw line ends only lay out the RTF source; they are not text and do not use up
            // alternates to skip.
            if (c == '\r' || c == '\n')
                continue;
            character(static_cast<unsigned char>(c));
        }
        flush();
    }

private:
    // A character of the file's code page (Windows-1251).
    void character(unsigned char byte)
    {
        // The lower half of the code page is plain ASCII, so only the upper half needs converting.
        if (byte < 0x80) {
            text(QString(QChar(byte)));
            return;
        }
        text(QString::fromStdString(rt::cp1251ToUtf8(std::string(1, char(byte)))));
    }

    void text(const QString& s)
    {
        // Each call counts as one alternate, whether it brings a plain byte, a "\'hh" or a named
        // character.
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        if (state_.skip)
            return;
        const QTextCharFormat format = formatOf(state_);
        // The gathered run belongs to the old format, so it goes out before runFormat_ is
        // replaced.
        if (format != runFormat_)
            flush();
        runFormat_ = format;
        run_ += s;
    }

    void paragraph()
    {
        if (state_.skip)
            return;
        flush();
        cursor_.insertBlock(QTextBlockFormat(), runFormat_);
    }

    void flush()
    {
        if (run_.isEmpty())
            return;
        cursor_.insertText(run_, runFormat_);
        run_.clear();
    }

    static QTextCharFormat formatOf(const CharacterState& s)
    {
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        // An odd count keeps its half: 25 gives 12.5 points. At 0 no size is set, which leaves it
        // to the document's default font.
        if (s.halfPoints > 0)
            f.setFontPointSize(s.halfPoints / 2.0);
        return f;
    }

    // Starts with pos_ just past the backslash and takes either one symbol or a run of letters
    // with an optional signed number: "\fs24 " gives "fs" and 24.
    void control()
    {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            symbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && isLetter(in_[pos_]))
            word += in_[pos_++];
        bool hasParameter = false;
        long parameter = 0;
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            hasParameter = true;
            // The cap keeps a long string of digits from overflowing: the largest value computed
            // is 10000000 * 10 + 9, which fits a 32-bit long.
            parameter = std::min(parameter * 10 + (in_[pos_++] - '0'), 10000000L);
        }
        if (negative)
            parameter = -parameter;
        // One space after the word is its delimiter and must not show; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        // A destination counts only as the first thing in its group, so the flag is read before it
        // is cleared.
        const bool first = groupStart_;
        groupStart_ = false;
        if (first && std::find(std::begin(SkippedDestinations), std::end(SkippedDestinations), word) !=
                         std::end(SkippedDestinations)) {
            state_.skip = true;
            return;
        }
        controlWord(word, hasParameter, parameter);
    }

    void controlWord(const std::string& word, bool hasParameter, long parameter)
    {
        const bool on = !hasParameter || parameter != 0;
        if (word == "par" || word == "sect" || word == "row" || word == "page") {
            paragraph();
        } else if (word == "b") {
            state_.bold = on;
        } else if (word == "i") {
            state_.italic = on;
        } else if (word == "ul") {
            state_.underline = on;
        } else if (word == "ulnone") {
            state_.underline = false;
        } else if (word == "fs") {
            state_.halfPoints = hasParameter && parameter > 0 ? int(parameter) : 0;
        } else if (word == "plain") {
            state_.bold = state_.italic = state_.underline = false;
            state_.halfPoints = 0;
        } else if (word == "uc") {
            state_.unicodeSkip = hasParameter && parameter >= 0 ? int(parameter) : 1;
        } else if (word == "u" && hasParameter) {
            // The parameter is a signed 16-bit number, so codes above 32767 are written as
            // negatives: -4051 + 65536 = 61485.
            const long code = parameter < 0 ? parameter + 65536 : parameter;
            skipCount_ = 0;
            text(QString(QChar(char16_t(code))));
            skipCount_ = state_.unicodeSkip;
        } else if (word == "bin" && hasParameter && parameter > 0) {
            // Binary data may contain braces and backslashes, so it is jumped over unparsed, at
            // most to the end of the input.
            pos_ += std::min<long>(parameter, in_.size() - pos_);
        } else {
            for (const NamedCharacter& n : NamedCharacters)
                if (word == n.word) {
                    text(QString(QChar(n.character)));
                    break;
                }
        }
    }

    void symbol(char c)
    {
        const bool first = groupStart_;
        groupStart_ = false;
        switch (c) {
        case '*':
            if (first)
                state_.skip = true;
            break;
        case '\'': {
            const int high = pos_ < in_.size() ? hexDigit(in_[pos_]) : -1;
            const int low = pos_ + 1 < in_.size() ? hexDigit(in_[pos_ + 1]) : -1;
            // Without two hex digits nothing more is consumed, and what follows is read as
            // ordinary input.
            if (high < 0 || low < 0)
                break;
            pos_ += 2;
            character(static_cast<unsigned char>(high * 16 + low));
            break;
        }
        case '\\':
        case '{':
        case '}':
            character(static_cast<unsigned char>(c));
            break;
        case '~':
            text(QString(QChar(u'\u00A0')));
            break;
        case '_':
            text(QString(QChar(u'\u2011')));
            break;
        // A backslash before a line end acts like "\par". Of "\r\n" only the "\r" is taken here;
        // read() drops the "\n", so one break results.
        case '\r':
        case '\n':
            paragraph();
            break;
        default: // "\-" optional hyphen and the rest: nothing shown
            break;
        }
    }

    const QByteArray& in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    CharacterState state_;
    std::vector<CharacterState> stack_;
    bool groupStart_ = false;
    int skipCount_ = 0;
    QString run_;
    QTextCharFormat runFormat_;
};

} // namespace

bool readRichText(const QByteArray& rtf, QTextDocument& document)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return false;
    document.clear();
    Reader(rtf, document).read();
    return true;
}

} // namespace lib
