#pragma once

#include "disk/Container.h"

// An Arkive archive (.ark): a count of files, a directory of 29 bytes a file (the DOS type
// byte, the bytes its last block uses plus one, the name padded with $A0, a REL file's record
// length and side-sector count, its blocks), then from the next block of 254 bytes each file in
// whole blocks, unpacked. A REL file's data blocks come first and its side sectors after them;
// its bytes are those of the data blocks. The archive is read only.
class ArkiveArchive : public Container {
public:
    static constexpr int kBlockBytes = 254;
    static constexpr int kEntryBytes = 29;

    static Expected<std::unique_ptr<ArkiveArchive>, QString> fromBytes(QByteArray bytes);

    QString kindName() const override { return QStringLiteral("Arkive archive"); }
    // Always the reason: the program reads Arkive archives but makes none.
    QString writeRefusal() const override;
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit ArkiveArchive(QByteArray bytes) : Container(std::move(bytes)) {}
    struct Place {
        qint64 offset = 0;
        qint64 length = 0;
    };
    QList<Place> m_places; // by entry index
};
