#pragma once

#include "disk/Container.h"

// A Lynx archive (.lnx): a small BASIC program that tells a Commodore user what the file is, a
// directory in PETSCII text, and then each file in whole 254-byte blocks, the last one holding
// only its last block's bytes. A REL file's side sectors come before its data, as Lynx stores
// them. A write rebuilds the whole archive, with a BASIC program and directory of its own.
class LynxArchive : public Container {
public:
    static constexpr int kBlockBytes = 254;

    static Expected<std::unique_ptr<LynxArchive>, QString> fromBytes(QByteArray bytes);
    // An archive with no files, to add files to.
    static std::unique_ptr<LynxArchive> empty();

    QString kindName() const override { return QStringLiteral("Lynx archive"); }
    // Adds or replaces a SEQ, PRG or USR file and rebuilds the archive.
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;

    // The signature on the directory's first line, such as "*LYNX XII  BY WILL CORLEY".
    QByteArray signature() const { return m_signature; }

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit LynxArchive(QByteArray bytes) : Container(std::move(bytes)) {}
    // An entry as the directory describes it, and where its blocks lie.
    struct Stored {
        QByteArray name;
        int type = Seq;
        int blocks = 0;
        int recordLength = 0;
        int lastBlock = -1; // the directory's last block size; -1 when it is missing
        qint64 offset = 0;  // of its first block
        qint64 skip = 0;    // the bytes before the data: a REL file's side sectors
        qint64 length = 0;  // the data's bytes
        QString refusal;
    };
    static QByteArray rebuilt(const QList<QByteArray>& blocks, const QList<Stored>& stored);
    Expected<void, QString> parse();
    void list();

    QList<Stored> m_stored;
    QByteArray m_signature;
};
