/*
 * Builds the file list of an archive from its directory alone and hands out each file later as a
 * slice of the archive's bytes. fromBytes refuses the whole archive for a missing count, a short
 * directory or an unknown type byte; a file whose blocks don't fit is still listed, with its
 * refusal. Each entry gets a Place at the same index, which readable uses to find the bytes, so
 * both lists must grow together.
 */
#include "disk/ArkiveArchive.h"

#include "disk/CommodoreNames.h"

namespace {
QString damaged(const QString& what) {
    return QStringLiteral("The Arkive archive is damaged: ") + what;
}

// The type a directory's DOS type byte gives: its low bits, with the closed and locked bits
// beside them; nothing for a byte that is no file's type.
std::optional<int> typeOf(std::uint8_t code) {
    // $82 and the locked $C2 both give 2, while $02 gives nothing because its closed bit is clear.
    const int type = code & 7;
    if ((code & 0x38) != 0 || type > Container::Rel || (code & 0x80) == 0)
        return std::nullopt;
    return type;
}
} // namespace

Expected<std::unique_ptr<ArkiveArchive>, QString> ArkiveArchive::fromBytes(QByteArray bytes) {
    if (bytes.isEmpty())
        return unexpected(QStringLiteral("This is no Arkive archive: it is empty, without even "
                                         "the count of its files"));
    const int count = std::uint8_t(bytes[0]);
    // With 9 files the directory ends at 1 + 9 * 29 = 262, so the first file starts at 508; with 8
    // it ends at 233 and the first starts at 254.
    const qint64 directoryEnd = 1 + qint64(count) * kEntryBytes;
    if (directoryEnd > bytes.size())
        return unexpected(QStringLiteral("This is no Arkive archive: its directory of %1 files "
                                         "needs %2 bytes, and the file has %3")
                              .arg(count)
                              .arg(directoryEnd)
                              .arg(bytes.size()));
    for (int i = 0; i < count; ++i)
        if (const std::uint8_t code = std::uint8_t(bytes[1 + i * kEntryBytes]); !typeOf(code))
            return unexpected(QStringLiteral("This is no Arkive archive: the type byte $%1 of "
                                             "its file %2 names no file type")
                                  .arg(code, 2, 16, QLatin1Char('0'))
                                  .arg(i + 1));
    std::unique_ptr<ArkiveArchive> archive(new ArkiveArchive(std::move(bytes)));
    // The bytes have been moved into the archive, so from here on they are read through it.
    const QByteArray& data = archive->m_bytes;
    // The files start with the block after the directory's last.
    qint64 offset = (directoryEnd + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 1 + qsizetype(i) * kEntryBytes;
        Entry entry;
        entry.name = data.mid(at + 2, 16);
        while (entry.name.endsWith('\xa0'))
            entry.name.chop(1);
        // The loop above has refused any byte without a type, so there is a value to take.
        entry.type = *typeOf(std::uint8_t(data[at]));
        const int last = std::uint8_t(data[at + 1]);
        const int blocks = std::uint8_t(data[at + 27]) | std::uint8_t(data[at + 28]) << 8;
        // A REL file's side sectors follow its data blocks, and count among its blocks.
        const int sideSectors = entry.type == Rel ? std::uint8_t(data[at + 25]) : 0;
        if (entry.type == Rel)
            entry.recordLength = std::uint8_t(data[at + 18]);
        const int dataBlocks = blocks - sideSectors;
        // The last block's byte is one more than it uses: 3 data blocks and 101 give 2 * 254 + 100
        // = 608 bytes. One block and 1 give an empty file, which is valid.
        Place place{offset, qint64(dataBlocks - 1) * kBlockBytes + last - 1};
        QString fault;
        if (dataBlocks < 1 || last < 1)
            fault = QStringLiteral("%1 data blocks and a last block of %2 bytes hold no file")
                        .arg(dataBlocks)
                        .arg(last - 1);
        else if (place.offset + place.length > data.size())
            fault = QStringLiteral("it needs %1 bytes from byte %2, and the archive ends at %3")
                        .arg(place.length)
                        .arg(place.offset)
                        .arg(data.size());
        if (fault.isEmpty()) {
            entry.size = place.length;
        } else {
            // An empty place keeps the indexes in step and makes readable return no bytes.
            place = Place{};
            entry.refusal =
                damaged(QStringLiteral("its file %1 (%2): %3")
                            .arg(i + 1)
                            .arg(commodoreNames::listedNameOf(entry.name, entry.type), fault));
            entry.warning = QStringLiteral("damaged, not read: ") + fault;
        }
        entries.append(entry);
        archive->m_places.append(place);
        // Side sectors are skipped too, and a damaged file's blocks still count, so the files
        // after it keep their places.
        offset += qint64(blocks) * kBlockBytes;
    }
    archive->setEntries(std::move(entries));
    return archive;
}

QString ArkiveArchive::writeRefusal() const {
    return QStringLiteral("An Arkive archive is not written: this program reads Arkive archives "
                          "but makes none, so it is read only");
}

Expected<void, QString> ArkiveArchive::write(const QByteArray&, int, QByteArrayView) {
    return unexpected(writeRefusal());
}

Expected<QByteArray, QString> ArkiveArchive::readable(const Entry& entry) const {
    const Place& place = m_places.at(entry.index);
    return m_bytes.mid(place.offset, place.length);
}
