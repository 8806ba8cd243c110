#pragma once

#include "base/Expected.h"
#include "convert/NamedCodes.h"
#include "convert/StreamRules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

// BASIC programs as text and back. A program file (PRG) is a two-byte load address and then its
// lines: a two-byte link to the next line, a two-byte line number, the tokenized text and a 0
// byte; a link of 0 ends it. Its listing is one line of text per BASIC line, `NUMBER TEXT`, the
// keywords spelled out in lower case outside quotes and everything else in the {names}
// notation, so that making the program again from its listing gives the same bytes.

// The keywords known: those of BASIC V2, or those and the disk commands of BASIC 4.
enum class BasicDialect { V2, Basic4 };

// The load address a listing does not name.
constexpr std::uint16_t kBasicStart = 0x0801;
// The largest program file a Commodore machine loads: the load address and 64 KB of memory.
constexpr qsizetype kLargestProgramBytes = 2 + 0x10000;

struct BasicListingOptions {
    BasicDialect dialect = BasicDialect::V2;
    LineEnds ends = LineEnds::Lf; // Lf or CrLf
};

struct BasicListing {
    QByteArray text;
    // What the text cannot keep of the program (links that do not match the lines, bytes after
    // its end, lines out of order ...): making the program from the text gives other bytes.
    QStringList warnings;
};

// A PRG as its listing. Every line of the program is listed, whatever is wrong with it; a load
// address other than $0801 is kept in a first line `; load address $xxxx`.
BasicListing listingOfProgram(QByteArrayView prg, const BasicListingOptions& options = {});

struct BasicProgramOptions {
    BasicDialect dialect = BasicDialect::V2;
    // Where the program is loaded when the listing does not say.
    std::uint16_t loadAddress = kBasicStart;
};

// A listing as a PRG: keywords found as the machine's editor finds them outside quotes, REM and
// DATA (the first keyword in token order that matches at each place, `?` for PRINT, and the
// abbreviations of a keyword's first letters and the next one as a capital, `pO` for POKE), the
// rest as the {names} notation reads it and `~` outside quotes as pi. Lines are sorted by number
// and a later line of the same number replaces the earlier one. Blank lines and lines starting
// with `;` are skipped, except `; load address $xxxx`, which sets the load address. The line
// and column of the fault, for text that is no listing.
// With `warnings`, they are given what the maker should be told though the listing makes a
// program: a listing typed in capitals, as printed listings are, makes no keyword (capitals are
// the shifted letters), though in lower case it would. Nothing for any other listing.
Expected<QByteArray, NamedTextError> programOfListing(QByteArrayView text,
                                                      const BasicProgramOptions& options = {},
                                                      QStringList* warnings = nullptr);

// The largest listing the program rule reads: a program that fits in memory lists in well
// under a megabyte, even with every byte as {$xx}; blank and comment lines make up the rest.
constexpr qsizetype kLargestListingBytes = qsizetype(16) << 20;

// The same as stream rules for the command line; both write at the input's end, the listing's
// and the program's warnings as the rule's. The listing holds at most kLargestProgramBytes of
// its input and refuses a file whose program does not end within them; the program rule holds
// at most kLargestListingBytes and refuses a larger listing.
std::unique_ptr<StreamRule> basicListingRule(const BasicListingOptions& options = {});
std::unique_ptr<StreamRule> basicProgramRule(const BasicProgramOptions& options = {});
