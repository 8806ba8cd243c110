/*
 * Encodes marked text as a SpeedScript program: a load address, then a screen code for each
 * character, with reverse letters for underline and page breaks. Bold and italic are dropped, and
 * their stretches counted for the caller's notes.
 */
#include "document/Document.h"
#include "document/MadeDocument.h"
#include "document/MarkedText.h"
#include "document/ScreenCodes.h"
#include "document/SpeedScript.h"

namespace {
constexpr std::uint8_t kUnderlineToggle = 0x15 | 0x80; // a reverse u
constexpr std::uint8_t kNextPage = 0x0E | 0x80;        // a reverse n
} // namespace

Expected<QByteArray, MakeRefusal> makeSpeedScript(const QString& text, const MakeOptions& options,
                                                  MadeNotes* notes) {
    QByteArray prg;
    // A character of the text is at most one byte of the document, and a line end two.
    prg.reserve(text.size() + 2);
    // The low byte comes first: $0801 is written as 01 08.
    prg.append(char(options.loadAddress & 0xFF)).append(char(options.loadAddress >> 8 & 0xFF));
    bool underline = false;
    bool plain = true; // the text so far is in no bold or italic it drops
    int plainRuns = 0;
    MarkedChars chars(text, options.markdown);
    for (MarkedChar c; chars.next(c);) {
        if (c.kind == MarkedChar::EndOfParagraph) {
            prg += char(speedscript::kReturnMark);
            continue;
        }
        if (c.kind == MarkedChar::PageBreak) {
            prg.append(char(kNextPage)).append(char(speedscript::kReturnMark));
            continue;
        }
        const bool dropped = (c.style & (kBold | kItalic)) != 0;
        if (dropped && plain)
            ++plainRuns;
        plain = !dropped;
        // A toggle is written only where underlining changes from one character to the next; line
        // ends between them do not reset it.
        if (bool(c.style & kUnderline) != underline) {
            underline = !underline;
            prg += char(kUnderlineToggle);
        }
        // The left arrow's screen code is 31, the return mark, so writing it would end the
        // paragraph. It is treated as a character with no code, and is refused as the replacement
        // too.
        int code = c.c == u'\u2190' ? -1 : screencodes::codeOf(QChar(c.c));
        if (code < 0) {
            const int replacement = options.replacement && *options.replacement != u'\u2190'
                                        ? screencodes::codeOf(*options.replacement)
                                        : -1;
            if (replacement < 0)
                return unexpected(MakeRefusal{c.line, c.column, cannotHold("SpeedScript", c.c)});
            code = replacement;
        }
        prg += char(code);
    }
    // Closes an underline still open at the end, so the toggles come in pairs.
    if (underline)
        prg += char(kUnderlineToggle);
    if (notes)
        notes->plainRuns = plainRuns;
    return prg;
}
