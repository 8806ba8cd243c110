#pragma once

#include <QByteArray>

#include <algorithm>

// What becomes of a block's copies on a built tape.
struct BlockForm {
    bool repeat = true; // the block is written twice
    // This byte of the first copy is misread: a bit of it flipped, its check bit not.
    int badCheckFirst = -1;
    int badCheckRepeat = -1;
    // A byte of the first copy is misread with its check bit, which only the checksum shows.
    bool badSumFirst = false;
    bool badSumRepeat = false;
    int cutFirstAfter = -1; // the first copy stops after this many bytes, in noise
};

// TAP recordings built pulse by pulse as the C64's Kernal writes a tape, for the tests that read
// them: a leader of short pulses, a countdown, each byte as its marker pair, eight bits least
// significant first and an odd check bit, the checksum (XOR of the bytes), an end mark; each
// block twice, the repeat after 80 short pulses.
class KernalTape {
public:
    // The pulses a tool writes, in the recording's units of eight cycles.
    static constexpr int kShort = 0x30, kMedium = 0x42, kLong = 0x56;
    static constexpr int kHeaderLeader = 27136, kDataLeader = 5376;

    using Form = BlockForm;

    explicit KernalTape(int version = 1) : m_version(version) {}

    void pulse(int units) {
        // Version 2 counts half waves.
        if (m_version == 2) {
            m_pulses.append(char(units / 2)).append(char(units - units / 2));
            return;
        }
        m_pulses.append(char(units));
    }
    void shorts(int count) {
        for (int i = 0; i < count; ++i)
            pulse(kShort);
    }
    // A pause of `cycles`: version 0 writes a zero, the others the cycles after it.
    void pause(int cycles) {
        m_pulses.append('\0');
        if (m_version != 0)
            m_pulses.append(char(cycles & 0xFF))
                .append(char(cycles >> 8 & 0xFF))
                .append(char(cycles >> 16 & 0xFF));
    }
    // A byte; `misread` flips its bit 4 and leaves the check bit of the byte as it was.
    void byte(int value, bool misread = false) {
        pulse(kLong);
        pulse(kMedium);
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const bool one = value >> bit & 1;
            ones += one;
            bit0or1(one ^ (misread && bit == 4));
        }
        bit0or1((ones & 1) ^ 1);
    }
    // Pulses no Kernal block has, as a turbo loader writes: `count` of them.
    void turbo(int count) {
        for (int i = 0; i < count; ++i)
            pulse(i % 3 ? 0x1A : 0x28);
    }

    void block(const QByteArray& payload, int leader, const Form& form = {}) {
        shorts(leader);
        copy(payload, false, form.badCheckFirst, form.badSumFirst, form.cutFirstAfter);
        if (!form.repeat)
            return;
        shorts(80);
        copy(payload, true, form.badCheckRepeat, form.badSumRepeat, -1);
    }

    // A header block's 192 bytes: type, start, end (exclusive), the name padded with blanks,
    // blanks after it.
    static QByteArray header(int type, int start, int end, const QByteArray& name) {
        QByteArray bytes(192, ' ');
        bytes[0] = char(type);
        bytes[1] = char(start & 0xFF);
        bytes[2] = char(start >> 8);
        bytes[3] = char(end & 0xFF);
        bytes[4] = char(end >> 8);
        bytes.replace(5, std::min<qsizetype>(16, name.size()), name.left(16));
        return bytes;
    }

    // A program: its header and its data, each as `form` says (the header in full unless
    // `headerForm` is given).
    void program(const QByteArray& name, int start, const QByteArray& data, const Form& form = {},
                 int type = 3, const Form& headerForm = {}) {
        block(header(type, start, start + int(data.size()), name), kHeaderLeader, headerForm);
        block(data, kDataLeader, form);
    }

    // A data file as OPEN and PRINT# and CLOSE write it: a type-4 header, then blocks of $02 and
    // 191 bytes; CLOSE puts a $00 after the last byte and writes the last block in full, what
    // the block before held still after it. `damagedBlock` (from 1) is misread in a byte that only
    // the checksum shows, in both copies.
    void dataFile(const QByteArray& name, const QByteArray& data, int damagedBlock = 0) {
        block(header(4, 0x033C, 0x03FC, name), kHeaderLeader);
        QByteArray buffer(192, '\x55');
        const QByteArray all = data + '\0';
        int n = 0;
        for (qsizetype at = 0; at < all.size(); at += 191) {
            buffer[0] = '\x02';
            const QByteArray part = all.mid(at, 191);
            buffer.replace(1, part.size(), part);
            Form form;
            form.badSumFirst = form.badSumRepeat = ++n == damagedBlock;
            block(buffer, kDataLeader, form);
        }
    }

    // The TAP file: signature, version, three zeros, the pulses' length, the pulses.
    QByteArray file() const {
        QByteArray bytes("C64-TAPE-RAW");
        bytes.append(char(m_version)).append(3, '\0');
        const auto length = std::uint32_t(m_pulses.size());
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char(length >> shift & 0xFF));
        return bytes + m_pulses;
    }
    const QByteArray& pulses() const { return m_pulses; }

private:
    void bit0or1(bool one) {
        pulse(one ? kMedium : kShort);
        pulse(one ? kShort : kMedium);
    }

    void copy(const QByteArray& payload, bool repeat, int badCheck, bool badSum, int cutAfter) {
        for (int count = 9; count >= 1; --count)
            byte((repeat ? 0x00 : 0x80) | count);
        int sum = 0;
        for (qsizetype i = 0; i < payload.size(); ++i) {
            if (i == cutAfter) {
                turbo(300);
                return;
            }
            const int value = std::uint8_t(payload[i]);
            sum ^= value;
            // A changed byte whose check bit holds: two of its bits flipped.
            byte(badSum && i == payload.size() / 2 ? value ^ 0x03 : value, i == badCheck);
        }
        byte(sum);
        pulse(kLong);
        pulse(kShort);
    }

    int m_version;
    QByteArray m_pulses;
};
