#pragma once

#include "disk/Container.h"
#include "disk/DiskImageContainer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

// A G64: a copy of a 1541 disk's GCR tracks, as the drive's head reads them. Its sectors are
// decoded (each sync, the header and its checksum, the data block and its checksum; the speed
// zones' sectors a track), so that the disk lists, reads and enters as the D64 it holds, GEOS
// files included. A sector that does not decode is an error sector of that D64, with the DOS
// error the drive would have given; half tracks are not read, and said so when they hold data.
// A G64 is read only: writing it would mean encoding the tracks anew.
namespace g64 {

struct Decoded {
    // The D64: 35, 40 or 42 tracks as the G64 holds them, with an error table when a sector
    // did not decode and without one when every sector did.
    QByteArray d64;
    // What of the G64 was left out, once for the whole disk; empty when nothing was.
    QString notice;
};

// The D64 a G64's bytes hold; the reason when they are no G64 or its track table points outside
// the file.
Expected<Decoded, QString> toD64(QByteArrayView g64);

} // namespace g64

class G64Image : public Container {
public:
    static Expected<std::unique_ptr<G64Image>, QString> fromBytes(QByteArray bytes);

    QString kindName() const override { return QStringLiteral("disk image"); }
    QString writeRefusal() const override;
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;
    Expected<GeosFile, QString> readGeos(const Entry& entry) const override;
    Expected<void, QString> writeGeosNamed(const QString&, const GeosFile&) override {
        return unexpected(writeRefusal());
    }
    std::optional<Space> space() const override { return m_disk->space(); }
    std::optional<Header> header() const override { return m_disk->header(); }
    QString notice() const override;
    // The D64 the G64 holds, with its error table where sectors did not decode.
    const QByteArray& d64() const { return m_disk->bytes(); }
    std::optional<HeldDisk> heldDisk() const override { return HeldDisk{DiskKind::D64, d64()}; }

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    G64Image(QByteArray bytes, std::unique_ptr<DiskImageContainer> disk, QString notice);

    std::unique_ptr<DiskImageContainer> m_disk;
    QString m_notice;
};
