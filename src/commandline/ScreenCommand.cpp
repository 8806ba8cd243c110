// --screen: one FILE printed on the Commodore screen, written as its text, as an ANSI block or
// as a picture.
#include "commandline/CommandDoor.h"
#include "commandline/CommandKinds.h"
#include "commandline/CommandOptions.h"
#include "commandline/PictureStep.h"
#include "convert/CaseCodes.h"
#include "convert/CommodoreScreen.h"
#include "convert/ScreenAnsi.h"
#include "convert/ScreenPlay.h"

#include <limits>

namespace {

// The tallest screen --screen prints. A screen grows a row for each line it prints, and its
// text with colour escapes takes about a kilobyte a row: this holds both within a few hundred
// megabytes, above the tallest screen a picture can show.
constexpr int kTallestPrintedScreen = 1 << 17;
// A byte moves the cursor at most a row down, so printing this many at a time passes the
// tallest screen by at most as many rows.
constexpr qsizetype kScreenPiece = 4096;

void run(CommandDoor& door) {
    const CommandRequest& request = door.request();
    const QString input = door.inputs().constFirst();
    const QString& output = door.output();
    if (!door.failIf(door.mayWrite(output)))
        return;
    const ScreenLook look{request.set.value_or(SetChoice::Automatic), request.background,
                          request.border};
    const qsizetype wanted = request.at.value_or(std::numeric_limits<qsizetype>::max());
    // The bytes print as they come, and reading stops once the bytes wanted are printed. An
    // automatic set is settled by the letters up to the first case code, weighed as they pass,
    // so that reading goes on to that code, holding nothing; no code prints differently in
    // either set, so the screen is given its start set at the end, unless a case code it
    // printed has put it in one.
    const bool automatic = look.set == SetChoice::Automatic;
    CommodoreScreen printed = startScreenOf({}, look);
    SetSuggestion suggestion;
    bool caseCodePrinted = false;
    qsizetype printedBytes = 0;
    bool tooTall = false;
    auto printSome = [&](QByteArrayView bytes) {
        bytes = bytes.first(std::min(bytes.size(), wanted - printedBytes));
        caseCodePrinted = caseCodePrinted || bytes.contains(char(kToLowerUpper)) ||
                          bytes.contains(char(kToUpperGraphics));
        for (qsizetype at = 0; at < bytes.size() && !tooTall; at += kScreenPiece) {
            printed.print(bytes.sliced(at, std::min(kScreenPiece, bytes.size() - at)));
            tooTall = printed.rows() > kTallestPrintedScreen;
        }
        printedBytes += bytes.size();
    };
    const auto read = door.stream(input, [&](QByteArray& block) {
        if (automatic)
            suggestion.add(block);
        printSome(block);
        // A screen too tall is refused whatever its set.
        return !tooTall && (printedBytes < wanted || (automatic && !suggestion.settled()));
    });
    if (!door.failIf(read))
        return;
    if (automatic && !caseCodePrinted)
        printed.setCharSet(suggestion.automaticStart());
    if (tooTall) {
        const QString why = request.png.isEmpty()
                                ? QStringLiteral("The screen is too tall: it grows past %1 "
                                                 "rows, the most this program prints")
                                : QStringLiteral("The screen is too tall for a picture: it "
                                                 "grows past %1 rows, more than a PNG picture "
                                                 "holds");
        return door.fail({request.png.isEmpty() ? CommandDoor::shownPath(input) : request.png,
                          why.arg(kTallestPrintedScreen)});
    }
    QByteArray bytes;
    if (!request.png.isEmpty()) {
        // Only a whole picture is written: a refusal or a failure leaves the old file.
        pictureStep::Png png = pictureStep::pngOf(printed);
        if (!png.failure.isEmpty())
            return door.fail({request.png, png.failure});
        bytes = std::move(png.bytes);
    } else {
        bytes = request.ansi ? ansiRowsOf(printed, request.borderGiven) : printed.unicodeRows();
        if (!bytes.isEmpty())
            bytes.append('\n');
    }
    // The one output layer: a file through the safe save, a pipe or device straight.
    const auto sink = door.outputTo(output);
    sink->write(bytes);
    door.failIf(sink->finish());
}

QString usageFault(const QString& name, const CommandRequest& request) {
    if (request.files.size() > 1)
        return QStringLiteral("%1 takes one file").arg(name);
    if (!request.directory.isEmpty())
        return QStringLiteral("%1 writes one screen; give -o, not -d").arg(name);
    return {};
}

} // namespace

const CommandKind commandKinds::screen{
    .synopsis = QStringLiteral(" [-o OUT] [FILE]"),
    .usageFault = usageFault,
    .run = run,
};
