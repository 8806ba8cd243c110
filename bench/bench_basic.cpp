// BASIC programs both ways on a 40 KB program (as large as a C64's BASIC memory holds), beside
// the {names} notation over the same bytes: listing the PRG beside writing it as {names}, and
// making it from its listing beside reading that listing as {names}. Then a program of the same
// size as one line of keywords spelt in letters, which the listing must put in braces letter by
// letter, listed beside the same {names}. Best of 20, no window.
#include "BenchSupport.h"
#include "convert/BasicProgram.h"
#include "convert/NamedCodes.h"

#include <QRandomGenerator>
#include <cstdio>

namespace {

using bench::bestMs;

// Lines of the kinds real programs hold: PRINT with colour codes and graphics, POKE and FOR
// loops, IF THEN, DATA and REM, numbered by ten until the program reaches the size.
QByteArray typedProgram(qsizetype size) {
    const char* kinds[] = {
        "print\"{clr}{wht}{CBM-A}{SHIFT-*}{SHIFT-*}{CBM-S} score:\";sc;tab(20)\"{rvon}ok{rvof}\"",
        "fori=0to39:pO1024+i,160:pO55296+i,int(rnd(1)*16):next",
        "geta$:ifa$=\"\"then100:ifa$=\"q\"thenend",
        "data 169,0,141,32,208,141,33,208,96,\"name:here\",-1",
        "rem *** the main loop *** print goto",
        "x=~*r^2:y=sqr(abs(x))/2:ifx>yandnot(x<y)orx=ythengosub2000",
        "a$=left$(b$,3)+mid$(c$,2,1)+right$(d$,4)+chr$(13)+str$(val(e$))",
    };
    QByteArray text;
    QRandomGenerator random(40);
    qsizetype made = 4; // the load address and the end mark
    for (int number = 10;; number += 10) {
        const QByteArray line = QByteArray::number(number) + ' ' + kinds[random.bounded(7)] + '\n';
        made += programOfListing(line)->size() - 4;
        if (made > size)
            break;
        text += line;
    }
    return *programOfListing(text);
}

} // namespace

int main() {
    const QByteArray prg = typedProgram(40 * 1024);
    const QByteArray listing = listingOfProgram(prg).text;
    const QByteArray named = namedTextOf(prg);
    const double list = bestMs(20, [&] { (void)listingOfProgram(prg); });
    const double toNames = bestMs(20, [&] { (void)namedTextOf(prg); });
    const double make = bestMs(20, [&] { (void)programOfListing(listing); });
    const double fromNames = bestMs(20, [&] { (void)petsciiOfNamedText(named); });
    std::printf("program %lld bytes, listing %lld bytes\n", (long long)prg.size(),
                (long long)listing.size());
    std::printf("%-28s %10s %14s %8s\n", "", "BASIC ms", "{names} ms", "ratio");
    std::printf("%-28s %10.3f %14.3f %8.1f\n", "PRG to text (list)", list, toNames, list / toNames);
    std::printf("%-28s %10.3f %14.3f %8.1f\n", "text to PRG (make)", make, fromNames,
                make / fromNames);

    // One line of 8,000 PRINTs stored as letters, not as the token: every one needs braces.
    QByteArray spelt("\x01\x08\x01\x10\x0a\x00", 6);
    spelt += QByteArray("PRINT").repeated(8000);
    spelt += QByteArray(3, '\0');
    const QByteArray speltNamed = namedTextOf(spelt);
    const double listSpelt = bestMs(20, [&] { (void)listingOfProgram(spelt); });
    const double speltToNames = bestMs(20, [&] { (void)namedTextOf(spelt); });
    std::printf("%-28s %10.3f %14.3f %8.1f\n", "one line of spelt keywords", listSpelt,
                speltToNames, listSpelt / speltToNames);
    return 0;
}
