#pragma once

#include "disk/Container.h"

#include <QList>

// A TAP file: a recording of a tape's pulses ("C64-TAPE-RAW", version 0, 1 or 2), read as the
// C64's Kernal reads its own tapes. The pulses are sorted into short, medium and long ones; a
// block is a leader of short pulses, a countdown ($89 … $81 before the first copy, $09 … $01
// before the repeat), its bytes (a marker pair, eight bits least significant first and an odd
// check bit each) and a checksum, the XOR of its bytes. A program (header types 1 and 3) is its
// header block and one data block; a data file (type 4) its header and blocks of $02 and 191
// bytes, the last cut at the $00 its CLOSE wrote. A block whose copy fails its check bits or
// checksum is taken from the other copy, byte by byte where each fails elsewhere, and a file
// whose block neither copy gives is listed as damaged with that block; a block written once is
// read from its one copy. The pulses that are no Kernal block, as a turbo loader writes its own
// after the Kernal's, are named as not read. The tape is read only.
class TapeRecording : public Container {
public:
    static constexpr int kHeaderBytes = 20;

    static Expected<std::unique_ptr<TapeRecording>, QString> fromBytes(QByteArray bytes);

    QString kindName() const override { return QStringLiteral("TAP tape"); }
    // Always the reason: a recording of pulses is read, never written.
    QString writeRefusal() const override;
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;
    QString notice() const override { return m_notice; }

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    explicit TapeRecording(QByteArray bytes) : Container(std::move(bytes)) {}
    QList<QByteArray> m_files; // by entry index: the file as a disk holds it
    QString m_notice;
};
