#pragma once

#include "disk/Container.h"
#include "disk/DiskImage.h"
#include "disk/DriveGeometry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

// A directory of a CMD native partition, its root or a subdirectory; a DNP image is one native
// partition alone. The partition is whole tracks of 256 sectors from track 1: 1/0 the C128 boot
// block, 1/1 the root's header (its first directory sector at +0, "H" at +2, the name at +4,
// the ID at +22, the DOS type "1H" at +25), 1/2 to 1/33 the BAM (its last track at +8 of 1/2,
// then 32 bytes a track from track 1 on, a set bit a free sector, the lowest sector in bit 7).
// Directory sectors are a D64's, eight entries of 32 bytes; an entry of type $86 is a
// subdirectory, whose header sector has the root's layout and starts its own directory, and is
// listed as a folder. Files are read as on any Commodore disk, REL files and GEOS files
// included. Every link is checked against the partition's own tracks, and a subdirectory that
// leads back to one it is in is refused as a loop. Read only: each write gives the refusal
// the model was made with.
class NativeDirectory : public Container {
public:
    static constexpr qint64 kTrackBytes = 256 * 256;
    static constexpr int kLargestTracks = 255;

    // The root directory of a partition's bytes: its tracks, then one error byte a sector when
    // `errorBytes`. `kind` names it in messages ("DNP disk image", "partition"); `readOnly` is
    // the refusal of every write. The reason when the bytes are not whole tracks, 1 to 255 of
    // them; a header that is no native partition's is the listing's fault.
    static Expected<std::unique_ptr<NativeDirectory>, QString>
    root(QByteArray partition, bool errorBytes, QString kind, QString readOnly);
    // Whether a DNP image has that size: whole tracks, 1 to 255 of them.
    static bool dnpFits(qint64 size);
    // Why a file of that size is no DNP image.
    static QString dnpSizeFault(qint64 size);

    QString kindName() const override { return m_kind; }
    QString writeRefusal() const override { return m_readOnly; }
    Expected<void, QString> write(const QByteArray&, int, QByteArrayView) override {
        return unexpected(m_readOnly);
    }
    Expected<void, QString> writeGeosNamed(const QString&, const GeosFile&) override {
        return unexpected(m_readOnly);
    }
    Expected<GeosFile, QString> readGeos(const Entry& entry) const override;
    // A directory that cannot be listed fails; one that lists has nothing more to check, as
    // nothing is written.
    Expected<void, QString> check() const override;
    // The partition's free sectors by its BAM, in this directory as in every other.
    std::optional<Space> space() const override;
    // This directory's name, ID and DOS type from its header sector.
    std::optional<Header> header() const override;

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;
    Expected<std::unique_ptr<Container>, QString> opened(const Folder& folder) const override;

private:
    // `subject` names the directory in a reason: "the directory", "the directory \"games\"".
    NativeDirectory(QByteArray bytes, const DriveGeometry& geometry, std::pair<int, int> header,
                    QList<int> above, QString subject, QString kind, QString readOnly);
    const unsigned char* sector(int track, int sector) const;
    // Reads the directory the header starts: its files and its subdirectories.
    void list();

    DriveGeometry m_geometry;
    std::pair<int, int> m_header;
    // The header sectors of this directory and of every one it is in, as track * 256 + sector.
    QList<int> m_above;
    QString m_subject;
    QString m_kind;
    QString m_readOnly;
    QList<DiskImage::Entry> m_files;             // by entry index
    QList<std::pair<int, int>> m_subdirectories; // each folder's header sector, by index
};
