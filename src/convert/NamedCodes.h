#pragma once

#include "base/Expected.h"
#include "convert/StreamRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

// Lossless text for PETSCII: letters and the common signs as themselves, 13 as a line end, the
// control codes as names in braces ({clr}{wht}HELLO), the graphics by the key that types them
// ({CBM-K}, {SHIFT-*}) and every other code as {$xx}. Reading the
// text back gives the same bytes for every byte string.

// The code a brace's text names ("clr", "CBM-K", "$a0", "160"), in any case; nothing when it
// names none.
std::optional<std::uint8_t> codeOfName(QByteArrayView name);

// How the notation writes one code; 13, which ends a line in the text, is given as {$0d}.
QByteArrayView namedSpellingOf(std::uint8_t code);

// PETSCII to the notation; 13 ends a line with LF, or CR LF for LineEnds::CrLf.
QByteArray namedTextOf(QByteArrayView petscii, LineEnds ends = LineEnds::Lf);

// Where the notation went wrong.
struct NamedTextError {
    int line = 0, column = 0; // both from 1; the column counts bytes
    QString what;
    QString text() const;
};

// The notation back to PETSCII: names match regardless of case, {$xx} and {nnn} give that code,
// a line feed, CR LF or lone CR gives 13, any other character takes the ">>>" rule. Keeps its
// place between blocks, so a long text can be read in blocks of any size.
class NamedTextReader {
public:
    // Appends the block's codes; the error at the first thing that is no code, with exactly the
    // codes before its brace appended. After an error every later call gives it again.
    Expected<void, NamedTextError> read(QByteArrayView text, QByteArray& petscii);
    // The end of the text: the error when a brace is still open.
    Expected<void, NamedTextError> finish();

private:
    // Notes the error at the brace being read, which every later call repeats, and gives it.
    Unexpected<NamedTextError> fail(const QString& what);
    static constexpr int kLongestName = 16; // the longest name has 12 characters
    char m_name[kLongestName] = {};         // inside a brace, what follows it so far
    int m_nameLength = 0;
    bool m_inBrace = false;
    bool m_afterCr = false;
    int m_line = 1, m_column = 0;
    int m_braceLine = 0, m_braceColumn = 0;
    std::optional<NamedTextError> m_error;
};

// A whole text read as NamedTextReader reads it.
Expected<QByteArray, NamedTextError> petsciiOfNamedText(QByteArrayView text);

// The same as stream rules for the command line.
std::unique_ptr<StreamRule> toNamedTextRule(LineEnds ends);
std::unique_ptr<StreamRule> fromNamedTextRule();
