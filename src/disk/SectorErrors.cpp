/*
 * Puts a sector's error byte into words by searching a small table, with a fallback that shows the
 * byte itself.
 */
#include "disk/SectorErrors.h"

namespace sectorErrors {

// $00 and $01 are not in the table and would be described as unknown, so ask isError() first.
QString described(unsigned char code) {
    // $05 gives 5 + 18 = 23, but $0F breaks that rule: it is 74, not 33.
    static const struct {
        unsigned char code;
        int dosError;
        const char* words;
    } known[] = {
        {0x02, 20, "header not found"},       {0x03, 21, "no sync"},
        {0x04, 22, "data block not present"}, {0x05, 23, "data checksum"},
        {0x06, 24, "byte decoding"},          {0x07, 25, "write verify"},
        {0x08, 26, "write protect"},          {0x09, 27, "header checksum"},
        {0x0A, 28, "long data block"},        {0x0B, 29, "disk ID mismatch"},
        {0x0F, 74, "drive not ready"},
    };
    for (const auto& error : known)
        if (error.code == code)
            return QStringLiteral("%1 (%2)").arg(error.dosError).arg(QLatin1String(error.words));
    return QStringLiteral("byte $%1, which no DOS error has")
        .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

} // namespace sectorErrors
