#pragma once

#include "disk/Container.h"
#include "disk/DiskImageContainer.h"

#include <QByteArray>
#include <QString>
#include <memory>

// An emulated partition of a CMD disk: the sectors of a 1541, 1571 or 1581 disk in a row, so
// that it is the D64, D71 or D81 it holds (with the error bytes of its sectors when the CMD
// image has them) and lists, reads and enters as that image does, GEOS files included. It is
// read only, as the CMD image is.
class CmdPartition : public Container {
public:
    // The partition of a plain image's bytes, of that kind; `readOnly` is the refusal of every
    // write. The reason when the bytes are no image of the kind.
    static Expected<std::unique_ptr<CmdPartition>, QString>
    fromDisk(QByteArray plain, DiskKind kind, QString readOnly);

    QString kindName() const override { return QStringLiteral("partition"); }
    // The plain image the partition is, as its own file would hold it: a D64's bytes for a 1541
    // partition, a D71's or a D81's, error bytes included when the CMD image has them.
    const QByteArray& plainBytes() const { return m_disk->disk().bytes(); }
    DiskKind plainKind() const { return m_disk->disk().geometry().kind(); }

    QString writeRefusal() const override { return m_readOnly; }
    Expected<void, QString> write(const QByteArray&, int, QByteArrayView) override {
        return unexpected(m_readOnly);
    }
    Expected<void, QString> writeGeosNamed(const QString&, const GeosFile&) override {
        return unexpected(m_readOnly);
    }
    Expected<GeosFile, QString> readGeos(const Entry& entry) const override {
        return m_disk->readGeos(entry);
    }
    Expected<void, QString> check() const override { return m_disk->check(); }
    std::optional<Space> space() const override { return m_disk->space(); }
    std::optional<Header> header() const override { return m_disk->header(); }
    QString notice() const override { return m_disk->notice(); }
    std::optional<HeldDisk> heldDisk() const override {
        return HeldDisk{plainKind(), plainBytes()};
    }

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override {
        return m_disk->read(entry);
    }

private:
    CmdPartition(std::unique_ptr<DiskImageContainer> disk, QString readOnly);

    std::unique_ptr<DiskImageContainer> m_disk;
    QString m_readOnly;
};
