#pragma once

#include "disk/Container.h"
#include "disk/DiskImageContainer.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

// A ZipCode disk set: a 35-track 1541 disk packed into four files, 1!NAME to 4!NAME, as BBSes
// carried whole disks. Each part is a program file (the first loads at $03FE and starts with a
// disk ID, the others at $0400) holding one record per sector of its tracks (1-8, 9-16, 17-25,
// 26-35): the track with the record's mode in its top two bits, the sector, then the sector's
// 256 bytes as they are, one byte filling the whole sector, or a run-length packing of them.
//
// The set is the disk it packs: the model unpacks the four parts to the D64's bytes and is that
// disk's model, listing, reading and checking as a D64 does. It is read only: the parts are
// made from a D64 by partsOfDisk(), and the D64 from the parts by diskOfParts().
class ZipCodeSet : public Container {
public:
    static constexpr int kParts = 4;
    // The D64 of 35 tracks the set packs.
    static constexpr int kDiskBytes = 174848;

    // The names of the four parts of the set a part's name names ("2!game" gives "1!game" to
    // "4!game"), the parts told by the digit and '!' before the set's name; nothing for a name
    // that is no part's.
    static std::optional<QStringList> partNames(QStringView name);

    // The D64's bytes the four parts (in order, named so for messages) unpack to; the reason,
    // naming the part, when one is missing (nothing in its place), is no part of a set or is
    // damaged.
    static Expected<QByteArray, QString> diskOfParts(const QStringList& names,
                                                     const QList<std::optional<QByteArray>>& parts);
    // The four parts' bytes for a D64's bytes, each sector packed as disk2zip packs it, the
    // first part starting with the disk ID given; the reason when the image is no 35-track D64
    // or has a sector marked with an error, which a set cannot keep.
    static Expected<QList<QByteArray>, QString> partsOfDisk(const QByteArray& disk,
                                                            const QByteArray& id);
    // The disk ID a D64 names in its header, which its set starts with.
    static QByteArray idOfDisk(const QByteArray& disk);

    // The model of a set's four parts, named so for messages.
    static Expected<std::unique_ptr<ZipCodeSet>, QString>
    fromParts(const QStringList& names, const QList<std::optional<QByteArray>>& parts);

    QString kindName() const override { return QStringLiteral("ZipCode disk set"); }
    // The disk the set packs, as a D64.
    const DiskImageContainer& disk() const { return *m_disk; }
    // Always the reason: the set is converted to a D64 to be written into.
    QString writeRefusal() const override;
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;
    Expected<GeosFile, QString> readGeos(const Entry& entry) const override {
        return m_disk->readGeos(entry);
    }
    Expected<void, QString> check() const override { return m_disk->check(); }
    std::optional<Space> space() const override { return m_disk->space(); }
    std::optional<Header> header() const override { return m_disk->header(); }
    // The 35-track D64 the parts unpack to.
    std::optional<HeldDisk> heldDisk() const override { return m_disk->heldDisk(); }

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override {
        return m_disk->read(entry);
    }

private:
    explicit ZipCodeSet(std::unique_ptr<DiskImageContainer> disk);
    std::unique_ptr<DiskImageContainer> m_disk;
};
