#pragma once

#include "disk/Container.h"

// A T64 tape archive: a 64-byte header, a directory of 32-byte entries, then the files' data.
// Real archives disagree with their own header, so the model trusts what the bytes show: the
// entries whose type is not 0 are the files whatever the "used entries" count says, and a file's
// size comes from its load and end addresses only when that fits before the next file's data or
// the archive's end; a file whose addresses do not fit is read as the bytes that are there, with
// a warning. Memory snapshots are listed but are not files. The archive is read only.
class TapeArchive : public Container {
public:
    static constexpr int kHeaderBytes = 64;
    static constexpr int kEntryBytes = 32;

    static Expected<std::unique_ptr<TapeArchive>, QString> fromBytes(QByteArray bytes);

    QString kindName() const override { return QStringLiteral("T64 tape archive"); }
    // Always the reason: a tape archive holds programs, not the text files this program writes.
    QString writeRefusal() const override;
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;

    // The tape's name from the header, without its padding.
    QByteArray tapeName() const;
    // The tape's name in its field of 24 bytes; a tape has no ID or DOS type.
    std::optional<Header> header() const override { return Header{tapeName(), 24, {}, {}}; }
    // A file's load address, and where its data start in the archive.
    int loadAddress(const Entry& entry) const;
    qint64 dataOffset(const Entry& entry) const;

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit TapeArchive(QByteArray bytes) : Container(std::move(bytes)) {}
    // Where an entry's data start, from its field of 32 bits, and where they load. The data's
    // bytes are its size without the load address a program's read begins with.
    struct Place {
        quint32 offset = 0;
        int load = 0;
    };
    QList<Place> m_places; // by entry index
};
