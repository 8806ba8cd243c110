#pragma once

#include "base/Expected.h"
#include "disk/GeosFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The CVT form a GEOS file travels in outside a disk image: the directory entry's 30 bytes, a
// signature, zeros up to $FE, the info block, then for a VLIR file a table of (blocks,
// last-byte index) pairs and the records in index order, each padded to whole blocks but the
// last; for a sequential file its bytes.
namespace cvt {

constexpr int kSignatureAt = 0x1E;
constexpr int kInfoAt = 0xFE;
constexpr int kPairsAt = 0x1FC;
constexpr int kVlirDataAt = 0x2FA;
constexpr int kSequentialDataAt = 0x1FC;

struct Read {
    GeosFile file;
    // What could not be read from a damaged CVT, one sentence each; empty when it was whole.
    QStringList dropped;
};

// Whether the bytes carry a CVT's signature.
bool isCvt(QByteArrayView bytes);

// The GEOS file a CVT holds. A cut-short CVT keeps what can be read and says what was
// dropped; bytes without the signature are refused with the reason.
Expected<Read, QString> read(QByteArrayView bytes);

// A CVT's bytes for the file as `cbmconvert -N` writes them: both track/sector fields 0, the
// "PRG formatted GEOS file V1.0" signature whatever the structure.
QByteArray build(const GeosFile& file);

} // namespace cvt
