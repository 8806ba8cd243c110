/*
 * Turns the bytes of a CVT file into a GeosFile and back. read has isCvt look for the signature,
 * then takes the parts in file order: entry, info block, and either the sequential data or the
 * pair table with the records behind it. A file cut short past the signature is no error: what is
 * there is kept, and a loss that the layout reveals is named in dropped. build lays out the same
 * parts in the same order, so the two have to agree on the offsets and on the meaning of a pair.
 */
#include "disk/CvtFile.h"

#include <algorithm>

namespace cvt {
namespace {

// The part of `bytes` from `at`, at most `count` bytes, cut at the end.
QByteArrayView sliceOf(QByteArrayView bytes, qsizetype at, qsizetype count = -1) {
    // sliced requires a range inside the view, so the start is clamped first; one past the end
    // gives an empty view. A negative count means all the rest.
    at = std::clamp<qsizetype>(at, 0, bytes.size());
    const qsizetype left = bytes.size() - at;
    return bytes.sliced(at, count < 0 ? left : std::min(count, left));
}

constexpr QByteArrayView kWrittenSignature = "PRG formatted GEOS file V1.0";
// The stems stop before the version, so a CVT of another version is read too, while build writes
// V1.0.
constexpr QByteArrayView kSignatureStems[] = {"PRG formatted GEOS file", "SEQ formatted GEOS file"};

int byteAt(QByteArrayView bytes, qsizetype at) {
    return at < bytes.size() ? std::uint8_t(bytes[at]) : 0;
}

} // namespace

bool isCvt(QByteArrayView bytes) {
    const QByteArrayView signature =
        sliceOf(bytes, std::min<qsizetype>(kSignatureAt, bytes.size()));
    return std::any_of(std::begin(kSignatureStems), std::end(kSignatureStems),
                       [&](QByteArrayView stem) { return signature.startsWith(stem); });
}

Expected<Read, QString> read(QByteArrayView bytes) {
    if (!isCvt(bytes))
        return unexpected(QStringLiteral("This is no CVT file: it lacks the \"formatted GEOS "
                                         "file\" signature at byte 30."));
    Read result;
    GeosFile& file = result.file;
    // Reaching this line means a 23-byte stem was found at byte 30, so the 30 entry bytes are
    // there.
    file.entry = bytes.first(GeosFile::kEntryBytes).toByteArray();
    const QByteArrayView info = sliceOf(bytes, std::min<qsizetype>(kInfoAt, bytes.size()));
    std::copy_n(info.begin(), std::min<qsizetype>(info.size(), GeosFile::kInfoBytes),
                file.info.begin());
    if (info.size() < GeosFile::kInfoBytes) {
        result.dropped << QStringLiteral("The info block is cut short (%1 of %2 bytes).")
                              .arg(info.size())
                              .arg(GeosFile::kInfoBytes);
        return result;
    }
    if (!file.isVlir()) {
        file.data = sliceOf(bytes, kSequentialDataAt).toByteArray();
        return result;
    }
    if (bytes.size() < kVlirDataAt) {
        result.dropped << QStringLiteral("The record table is cut short; no record was read.");
        return result;
    }
    qsizetype at = kVlirDataAt;
    for (int n = 0; n < GeosFile::kRecordSlots; ++n) {
        const int blocks = byteAt(bytes, kPairsAt + 2 * n);
        const int last = byteAt(bytes, kPairsAt + 2 * n + 1);
        GeosFile::Record& slot = file.records[n];
        if (blocks == 0) {
            slot.state =
                last == 0 ? GeosFile::Record::State::Absent : GeosFile::Record::State::Empty;
            // A pair without blocks has no bytes in the file, so the read position stays put: (0,
            // 0) is Absent, (0, $FF) is Empty.
            continue;
        }
        // The last block holds last-byte index - 1 bytes; an index below 1 counts as none.
        const qsizetype length =
            qsizetype(blocks - 1) * GeosFile::kBlockBytes + std::max(0, last - 1);
        // With 254-byte blocks the pair (3, 93) gives a length of 2 * 254 + 92 = 600 bytes; (1, 1)
        // gives a Data record of no bytes, which is not the same as Empty.
        slot.state = GeosFile::Record::State::Data;
        const qsizetype available = std::max<qsizetype>(0, bytes.size() - at);
        slot.bytes =
            sliceOf(bytes, std::min(at, bytes.size()), std::min(length, available)).toByteArray();
        if (available == 0 && length > 0)
            result.dropped << QStringLiteral("Record %1 is missing (%2 bytes).").arg(n).arg(length);
        else if (available < length)
            result.dropped << QStringLiteral("Record %1 is cut short (%2 of %3 bytes).")
                                  .arg(n)
                                  .arg(slot.bytes.size())
                                  .arg(length);
        // Records start on whole blocks, so the step counts blocks, not bytes used: a 600-byte
        // record moves the position by 762, past 162 bytes of padding.
        at += qsizetype(blocks) * GeosFile::kBlockBytes;
    }
    return result;
}

QByteArray build(const GeosFile& file) {
    QByteArray bytes = file.entry.leftJustified(GeosFile::kEntryBytes, '\0', true);
    for (int at : {1, 2, 19, 20}) // the first block's and the info block's track/sector
        bytes[at] = '\0';
    bytes.append(kWrittenSignature.data(), kWrittenSignature.size());
    bytes.append(kInfoAt - bytes.size(), '\0');
    bytes.append(file.info.leftJustified(GeosFile::kInfoBytes, '\0', true));
    if (!file.isVlir()) {
        bytes.append(file.data);
        return bytes;
    }
    // Pairs and records are gathered apart, since the whole table precedes the first record.
    QByteArray pairs;
    QByteArray records;
    int lastData = -1;
    for (int n = 0; n < int(file.records.size()) && n < GeosFile::kRecordSlots; ++n)
        if (file.records[n].state == GeosFile::Record::State::Data)
            lastData = n;
    for (int n = 0; n < GeosFile::kRecordSlots; ++n) {
        const GeosFile::Record slot =
            n < int(file.records.size()) ? file.records[n] : GeosFile::Record{};
        switch (slot.state) {
        case GeosFile::Record::State::Absent:
            pairs.append(2, '\0');
            break;
        case GeosFile::Record::State::Empty:
            pairs.append('\0').append(char(0xFF));
            break;
        case GeosFile::Record::State::Data: {
            const qsizetype length = slot.bytes.size();
            // 600 bytes make (600 + 253) / 254 = 3 blocks and a last index of 600 - 508 + 1 = 93.
            // An empty record still takes one block, or read would not see it as Data.
            const qsizetype blocks = std::max<qsizetype>(1, (length + GeosFile::kBlockBytes - 1) /
                                                                GeosFile::kBlockBytes);
            pairs.append(char(blocks))
                .append(char(length - (blocks - 1) * GeosFile::kBlockBytes + 1));
            records.append(slot.bytes);
            // The last Data record stays unpadded; those before it are filled up so that the next
            // one starts where read expects it.
            if (n != lastData)
                records.append(blocks * GeosFile::kBlockBytes - length, '\0');
            break;
        }
        }
    }
    return bytes + pairs + records;
}

} // namespace cvt
