#include "disk/ArcArchive.h"

#include "disk/CommodoreNames.h"
#include "disk/ContainerFormats.h"

#include <array>
#include <vector>

namespace {
enum Mode { Kept = 0, Packed = 1, Squeezed = 2, Crunched = 3, SqueezedPacked = 4, OnePass = 5 };
// The marker of run-length packing under squeezing and crunching.
constexpr int kRunMarker = 0xfe;
// No Commodore file is larger than the largest disk.
constexpr qint64 kLargestFile = kLargestDiskImageBytes;

QString hex(int value, int digits) {
    return QStringLiteral("$%1").arg(value, digits, 16, QLatin1Char('0'));
}

int word(const QByteArray& bytes, qint64 at) {
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
}

// The bits of the packed bytes, each byte's lowest bit first, up to the entry's end.
class BitReader {
public:
    BitReader(const QByteArray& bytes, qint64 from, qint64 end)
        : m_bytes(reinterpret_cast<const unsigned char*>(bytes.constData())), m_at(from * 8),
          m_end(end * 8) {}
    // The next bit, or -1 past the end.
    int bit() {
        if (m_at >= m_end)
            return -1;
        const int value = m_bytes[m_at >> 3] >> (m_at & 7) & 1;
        ++m_at;
        return value;
    }
    // A number of that many bits, the first read the lowest; -1 past the end.
    int lowFirst(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value |= b << i;
        }
        return value;
    }
    // A number of that many bits, the first read the highest; -1 past the end.
    qint64 highFirst(int count) {
        qint64 value = 0;
        for (int i = 0; i < count; ++i) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = value << 1 | b;
        }
        return value;
    }

private:
    const unsigned char* m_bytes;
    qint64 m_at, m_end;
};

// Where the unpacked bytes go: through run-length unpacking or straight, up to a limit.
class Output {
public:
    Output(int marker, int zeroRun, qint64 limit)
        : m_marker(marker), m_zeroRun(zeroRun), m_limit(limit) {}
    // False once the bytes go past the limit.
    bool put(unsigned char byte) {
        switch (m_state) {
        case Plain:
            if (byte == m_marker) {
                m_state = Count;
                return true;
            }
            return append(1, byte);
        case Count:
            m_count = byte == 0 ? m_zeroRun : byte;
            m_state = Value;
            return true;
        case Value:
            m_state = Plain;
            return append(m_count, byte);
        }
        return false;
    }
    bool insideRun() const { return m_state != Plain; }
    qint64 size() const { return m_bytes.size(); }
    QByteArray take() { return std::move(m_bytes); }

private:
    bool append(int count, unsigned char byte) {
        if (m_bytes.size() + count > m_limit)
            return false;
        m_bytes.append(count, char(byte));
        return true;
    }
    enum State { Plain, Count, Value };
    int m_marker; // -1: no run-length packing
    int m_zeroRun;
    qint64 m_limit;
    State m_state = Plain;
    int m_count = 0;
    QByteArray m_bytes;
};

// A squeezed entry's code tree, read from the table before its codes: for each of the 256
// byte values the length of its code in 5 bits, then the code's bits as they come in the stream.
class HuffmanTree {
public:
    // The reason when the table is cut short or is no prefix code.
    QString read(BitReader& bits) {
        m_nodes.assign(1, {0, 0});
        for (int value = 0; value < 256; ++value) {
            const int length = bits.lowFirst(5);
            if (length < 0)
                return QStringLiteral("its table of codes is cut short");
            int node = 0;
            for (int i = 0; i < length; ++i) {
                const int b = bits.bit();
                if (b < 0)
                    return QStringLiteral("its table of codes is cut short");
                const int next = m_nodes[size_t(node)][size_t(b)];
                if (next < 0 || (i == length - 1 && next != 0))
                    return QStringLiteral("its table of codes gives two bytes one code");
                if (i == length - 1) {
                    m_nodes[size_t(node)][size_t(b)] = ~value;
                } else if (next == 0) {
                    const int added = int(m_nodes.size());
                    m_nodes.push_back({0, 0});
                    m_nodes[size_t(node)][size_t(b)] = added;
                    node = added;
                } else {
                    node = next;
                }
            }
        }
        return QString();
    }
    // The next byte the codes give; -1 past the end, -2 for a code the table does not hold.
    int decode(BitReader& bits) const {
        int node = 0;
        for (;;) {
            const int b = bits.bit();
            if (b < 0)
                return -1;
            const int next = m_nodes[size_t(node)][size_t(b)];
            if (next == 0)
                return -2;
            if (next < 0)
                return ~next;
            node = next;
        }
    }

private:
    // Each node's two children: 0 none, a node's index, or ~value for a leaf.
    std::vector<std::array<int, 2>> m_nodes;
};

// The checksum the archive keeps of a file: the sum of its bytes (version 1), or of each byte
// XOR its place counted from 1 and kept as a byte (version 2), in 16 bits.
int checksumOf(const QByteArray& bytes, int version) {
    unsigned sum = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned byte = std::uint8_t(bytes[i]);
        sum += version == 1 ? byte : byte ^ unsigned((i + 1) & 0xff);
    }
    return int(sum & 0xffff);
}

bool knownMode(int version, int mode) {
    return mode >= 0 && mode <= (version == 1 ? Squeezed : OnePass);
}

// Whether an entry starts at that place: version 1 or 2 and a name of at most 16; any other
// byte there ends the archive.
bool entryStarts(const QByteArray& bytes, qint64 at) {
    if (at < 0 || at + 11 > bytes.size())
        return false;
    const int version = std::uint8_t(bytes[at]);
    return (version == 1 || version == 2) && std::uint8_t(bytes[at + 10]) <= 16;
}

// Whether an archive's first entry starts there: one of a mode its version has.
bool archiveStarts(const QByteArray& bytes, qint64 at) {
    return entryStarts(bytes, at) &&
           knownMode(std::uint8_t(bytes[at]), std::uint8_t(bytes[at + 1]));
}

// Where an SDA's archive starts, by the line number of its BASIC program's SYS line: that
// many blocks less six from the start, one byte less for the C128's (line 15, SYS 7...) where an
// entry starts there; nothing for bytes that start with no such program.
std::optional<qint64> sdaStart(const QByteArray& bytes, int* line) {
    if (bytes.size() < 8 || bytes[0] != 0x01 || (bytes[1] != 0x08 && bytes[1] != 0x1c) ||
        std::uint8_t(bytes[6]) != 0x9e)
        return std::nullopt;
    *line = word(bytes, 4);
    qsizetype digits = 7;
    while (digits < bytes.size() && bytes[digits] == ' ')
        ++digits;
    const qint64 start = qint64(*line - 6) * ArcArchive::kBlockBytes;
    if (*line == 15 && digits < bytes.size() && bytes[digits] == '7' &&
        entryStarts(bytes, start - 1))
        return start - 1;
    return start;
}
} // namespace

// An entry unpacked: its bytes, or what is wrong with it.
struct ArcArchive::Unpacked {
    QByteArray bytes;
    QString fault;
};

ArcArchive::Unpacked ArcArchive::unpack(const Stored& stored, qint64 budget) const {
    const auto fail = [](const QString& why) { return Unpacked{QByteArray(), why}; };
    const QString cut = QStringLiteral("its packed bytes end before its file does");
    if (stored.mode != OnePass && stored.size > kLargestFile)
        return fail(QStringLiteral("its size of %1 bytes is more than any Commodore disk holds")
                        .arg(stored.size));
    const qint64 limit = std::min(stored.mode == OnePass ? kLargestFile : stored.size, budget);
    const bool runs = stored.mode != Kept && stored.mode != Squeezed;
    Output out(runs ? (stored.mode == Packed ? stored.control : kRunMarker) : -1,
               stored.version == 1 ? 255 : 256, limit);
    QString tooLarge =
        QStringLiteral("it unpacks to more than the %1 bytes it should have").arg(stored.size);
    if (limit < (stored.mode == OnePass ? kLargestFile : stored.size))
        tooLarge = QStringLiteral("it is not unpacked: the archive's files come to more than the "
                                  "%1 MiB this program unpacks of one archive")
                       .arg(kLargestUnpacked >> 20);
    else if (stored.mode == OnePass)
        tooLarge = QStringLiteral("it unpacks to more than any Commodore disk holds");
    const auto* data = reinterpret_cast<const unsigned char*>(m_bytes.constData());
    BitReader bits(m_bytes, stored.data, stored.end);
    int storedChecksum = stored.checksum;
    qint64 size = stored.size;

    switch (stored.mode) {
    case Kept:
    case Packed:
        for (qint64 at = stored.data; out.size() < stored.size; ++at) {
            if (at >= stored.end)
                return fail(cut);
            if (!out.put(data[at]))
                return fail(tooLarge);
        }
        break;
    case Squeezed:
    case SqueezedPacked: {
        HuffmanTree tree;
        if (const QString wrong = tree.read(bits); !wrong.isEmpty())
            return fail(wrong);
        while (out.size() < stored.size) {
            const int byte = tree.decode(bits);
            if (byte == -1)
                return fail(cut);
            if (byte == -2)
                return fail(QStringLiteral("its codes hold one that its table does not give"));
            if (!out.put(std::uint8_t(byte)))
                return fail(tooLarge);
        }
        break;
    }
    case Crunched:
    case OnePass: {
        // Codes of 9 bits growing to 12: below 256 a byte, 256 the end, 257 unused, from 258
        // the strings met so far, each a string before it and one byte more. A code widens
        // once the next string to be added would need the next width.
        constexpr int kCodes = 4096;
        std::vector<std::uint16_t> prefix(kCodes), length(kCodes);
        std::vector<std::uint8_t> last(kCodes), first(kCodes);
        for (int c = 0; c < 256; ++c) {
            last[size_t(c)] = first[size_t(c)] = std::uint8_t(c);
            length[size_t(c)] = 1;
        }
        std::vector<std::uint8_t> text(kCodes);
        int next = 258, width = 9, previous = -1;
        for (;;) {
            while (width < 12 && next + 1 >= 1 << width)
                ++width;
            const int code = int(bits.highFirst(width));
            if (code < 0)
                return fail(cut);
            if (code == 256)
                break;
            if (code == 257 || (previous < 0 && code > 255) || code > next ||
                (code == next && next == kCodes))
                return fail(QStringLiteral("its codes hold %1, which no string has yet").arg(code));
            if (previous >= 0 && next < kCodes) {
                // The string before and the first byte of this one: of the string before again
                // when this code is the one being added.
                prefix[size_t(next)] = std::uint16_t(previous);
                last[size_t(next)] = code == next ? first[size_t(previous)] : first[size_t(code)];
                first[size_t(next)] = first[size_t(previous)];
                length[size_t(next)] = std::uint16_t(length[size_t(previous)] + 1);
                ++next;
            }
            const int count = length[size_t(code)];
            int c = code;
            for (int i = count - 1; i >= 0; --i) {
                text[size_t(i)] = last[size_t(c)];
                c = prefix[size_t(c)];
            }
            for (int i = 0; i < count; ++i)
                if (!out.put(text[size_t(i)]))
                    return fail(tooLarge);
            previous = code;
        }
        if (stored.mode == OnePass) {
            storedChecksum = int(bits.highFirst(16));
            size = bits.highFirst(24);
            if (storedChecksum < 0 || size < 0)
                return fail(QStringLiteral("it ends before the checksum and size after its codes"));
        }
        if (out.size() != size)
            return fail(QStringLiteral("it unpacks to %1 bytes, but it should have %2")
                            .arg(out.size())
                            .arg(size));
        break;
    }
    }
    if (out.insideRun())
        return fail(QStringLiteral("its packed bytes end inside a run"));
    QByteArray bytes = out.take();
    const int checksum = checksumOf(bytes, stored.version);
    if (checksum != storedChecksum)
        return fail(QStringLiteral("it fails its checksum (%1 kept, %2 unpacked)")
                        .arg(hex(storedChecksum, 4), hex(checksum, 4)));
    return Unpacked{std::move(bytes), QString()};
}

Expected<std::unique_ptr<ArcArchive>, QString> ArcArchive::fromBytes(QByteArray bytes) {
    std::unique_ptr<ArcArchive> archive(new ArcArchive(std::move(bytes)));
    const QByteArray& data = archive->m_bytes;
    int line = 0;
    if (const auto start = sdaStart(data, &line)) {
        if (!archiveStarts(data, *start))
            return unexpected(QStringLiteral("This is no SDA archive: no ARC entry starts at byte "
                                             "%1, where the line number %2 of its BASIC program "
                                             "puts it")
                                  .arg(*start)
                                  .arg(line));
        archive->m_start = *start;
    } else if (!archiveStarts(data, 0)) {
        return unexpected(QStringLiteral("This is no ARC archive: it starts neither with an ARC "
                                         "entry of version 1 or 2 nor with the BASIC program of "
                                         "a self-dissolving one"));
    }
    archive->list(archive->m_start);
    return archive;
}

void ArcArchive::list(qint64 start) {
    QList<Entry> entries;
    qint64 budget = kLargestUnpacked;
    const qint64 total = m_bytes.size();
    for (qint64 at = start; entryStarts(m_bytes, at);) {
        Stored stored;
        stored.version = std::uint8_t(m_bytes[at]);
        stored.mode = std::uint8_t(m_bytes[at + 1]);
        stored.checksum = word(m_bytes, at + 2);
        stored.size = word(m_bytes, at + 4) | qint64(std::uint8_t(m_bytes[at + 6])) << 16;
        const int blocks = word(m_bytes, at + 7);
        const char letter = m_bytes[at + 9];
        const int nameLength = std::uint8_t(m_bytes[at + 10]);
        if (at + 11 + nameLength > total)
            break; // an entry cut short before its name ends is none that could be listed
        Entry entry;
        entry.name = m_bytes.mid(at + 11, nameLength);
        static const QByteArray letters = "SPUR";
        const qsizetype type = letters.indexOf(letter) + Seq;
        entry.type = type < Seq ? Seq : int(type);
        qint64 header = at + 11 + nameLength;
        if (stored.version == 2) {
            if (header < total && entry.type == Rel)
                entry.recordLength = std::uint8_t(m_bytes[header]);
            header += 3; // the REL record length and an MS-DOS date
        }
        if (stored.mode == Packed) {
            if (header < total)
                stored.control = std::uint8_t(m_bytes[header]);
            header += 1;
        }
        stored.data = header;
        const qint64 next = at + qint64(blocks) * kBlockBytes;
        stored.end = std::min(next, total);
        QString fault;
        if (blocks == 0)
            fault = QStringLiteral("its block count is 0");
        else if (header > total)
            fault = QStringLiteral("the archive ends inside its header");
        else if (next - total >= kBlockBytes)
            fault = QStringLiteral("its %1 blocks run past the archive's end: they need %2 "
                                   "bytes from byte %3, and %4 are there")
                        .arg(blocks)
                        .arg(qint64(blocks) * kBlockBytes)
                        .arg(at)
                        .arg(total - at);
        else if (!knownMode(stored.version, stored.mode))
            fault = QStringLiteral("it has the unknown packing mode %1").arg(stored.mode);
        else if (type < Seq)
            fault = QStringLiteral("its type letter %1 is none of S, P, U and R")
                        .arg(letter > ' ' && letter < 0x7f ? QString(QLatin1Char(letter))
                                                           : hex(std::uint8_t(letter), 2));
        else if (header > stored.end)
            fault = QStringLiteral("its header runs past its blocks");
        if (fault.isEmpty()) {
            Unpacked unpacked = unpack(stored, budget);
            fault = unpacked.fault;
            entry.size = unpacked.bytes.size();
            budget -= entry.size;
        }
        if (!fault.isEmpty()) {
            entry.size = 0;
            entry.refusal =
                QStringLiteral("The %1 is damaged: %2: %3")
                    .arg(kindName(), commodoreNames::listedNameOf(entry.name, entry.type), fault);
            entry.warning = QStringLiteral("damaged, not read: ") + fault;
        }
        entries.append(entry);
        m_stored.append(stored);
        if (blocks == 0)
            break;
        at = next;
    }
    setEntries(std::move(entries));
}

QString ArcArchive::kindName() const {
    return m_start > 0 ? QStringLiteral("SDA archive") : QStringLiteral("ARC archive");
}

QString ArcArchive::writeRefusal() const {
    return QStringLiteral("An %1 is not written: this program unpacks ARC and SDA archives but "
                          "packs none, so it is read only")
        .arg(kindName());
}

Expected<void, QString> ArcArchive::write(const QByteArray&, int, QByteArrayView) {
    return unexpected(writeRefusal());
}

Expected<QByteArray, QString> ArcArchive::readable(const Entry& entry) const {
    Unpacked unpacked = unpack(m_stored.at(entry.index), kLargestUnpacked);
    if (!unpacked.fault.isEmpty())
        return unexpected(unpacked.fault);
    return std::move(unpacked.bytes);
}
