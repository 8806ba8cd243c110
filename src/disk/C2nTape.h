#pragma once

#include "disk/Container.h"

// A C2N tape (.c2n) as cbmconvert writes one: the Kernal's tape blocks of 192 bytes without
// their pulses, one copy each. A program is a header block (type 1 to load at the start of
// BASIC, 3 at its own address, then its start and end addresses and its name padded with
// blanks) and then exactly its bytes; a data file (SEQ) is a header block of type 4 and blocks
// of $02 and 191 bytes. The tape keeps no data file's length: after the last byte the writer
// puts an end mark $00 and leaves the rest of the block as the block before it had it, so the
// length is read as the bytes before the first $00 that such bytes follow, and said to be taken
// so. Type 5 ends the tape.
//
// Each file's blocks stand alone, so a write keeps the other files' bytes as they are and
// writes the new file as cbmconvert would, at the end or in place of the file it replaces.
class C2nTape : public Container {
public:
    static constexpr int kBlockBytes = 192;

    static Expected<std::unique_ptr<C2nTape>, QString> fromBytes(QByteArray bytes);

    QString kindName() const override { return QStringLiteral("C2N tape"); }
    // Adds or replaces a PRG or SEQ file.
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;

    // A file's blocks as cbmconvert writes them; the reason when the tape cannot hold it.
    static Expected<QByteArray, QString> blocksOf(const QByteArray& name, int type,
                                                  QByteArrayView data);

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit C2nTape(QByteArray bytes) : Container(std::move(bytes)) {}
    void parse();

    // Each file's blocks, and its bytes as a read gives them.
    struct Stored {
        qint64 start = 0, end = 0;
        QByteArray data;
    };
    QList<Stored> m_stored; // by entry index
    qint64 m_tail = 0;      // where the blocks after the last file (the end of the tape) start
    // Why a write would lose or change what the tape holds, when it would: a file or blocks
    // cut short, or blocks after the last file that no header owns.
    QString m_rewriteFault;
};
