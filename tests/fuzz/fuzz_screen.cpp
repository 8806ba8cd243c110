// The screen model over random PETSCII streams in random blocks, in both start sets: the same
// screen as the stream printed in one piece, the cursor always on the screen, every colour one
// of the sixteen, and its text valid UTF-8 with no more lines than rows.
#include "FuzzBlocks.h"
#include "FuzzCheck.h"
#include "convert/CommodoreScreen.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {

bool sameScreen(const CommodoreScreen& a, const CommodoreScreen& b) {
    if (a.rows() != b.rows() || a.charSet() != b.charSet() || a.cursorRow() != b.cursorRow() ||
        a.cursorColumn() != b.cursorColumn() || a.color() != b.color() ||
        a.reverse() != b.reverse())
        return false;
    for (int row = 0; row < a.rows(); ++row)
        for (int column = 0; column < CommodoreScreen::kColumns; ++column)
            if (!(a.cell(row, column) == b.cell(row, column)))
                return false;
    return true;
}

void check(CharSet start, const SeededStream& input) {
    CommodoreScreen inBlocks(start);
    inRandomBlocks(input.bytes, input.seed, [&](QByteArrayView block) {
        inBlocks.print(block);
        FUZZ_CHECK(inBlocks.rows() >= CommodoreScreen::kStartRows);
        FUZZ_CHECK(inBlocks.cursorRow() >= 0 && inBlocks.cursorRow() < inBlocks.rows());
        FUZZ_CHECK(inBlocks.cursorColumn() >= 0 &&
                   inBlocks.cursorColumn() < CommodoreScreen::kColumns);
        FUZZ_CHECK(inBlocks.color() < 16);
    });
    CommodoreScreen whole(start);
    whole.print(input.bytes);
    FUZZ_CHECK(sameScreen(inBlocks, whole));

    for (int row = 0; row < whole.rows(); ++row)
        for (int column = 0; column < CommodoreScreen::kColumns; ++column)
            FUZZ_CHECK(whole.cell(row, column).color < 16);
    const QByteArray text = whole.unicodeRows();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text);
    FUZZ_CHECK(!utf8.hasError());
    FUZZ_CHECK(text.count('\n') < whole.rows());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SeededStream input(data, size);
    check(CharSet::UpperGraphics, input);
    check(CharSet::LowerUpper, input);
    return 0;
}
