#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

// ARC, SDA and Arkive archives built by their documented layout, for the tests that read them,
// with a packer for each of the six ARC modes: run-length packing, squeezing (Huffman codes),
// crunching (LZW codes of 9 to 12 bits) and the modes that join them.
namespace arcLayout {

enum Mode { Stored = 0, Packed = 1, Squeezed = 2, Crunched = 3, SqueezedPacked = 4, OnePass = 5 };
constexpr int kBlockBytes = 254;
// The run-length marker version 2 writes, and the one squeezing and crunching use.
constexpr unsigned char kMarker = 0xfe;

// Bits packed into bytes, each byte filled from its lowest bit.
class Bits {
public:
    void bit(int value) {
        if (m_used == 0)
            m_bytes.append('\0');
        if (value & 1)
            m_bytes[m_bytes.size() - 1] = char(m_bytes.back() | 1 << m_used);
        m_used = (m_used + 1) % 8;
    }
    // A number, its lowest bit first.
    void lowFirst(unsigned value, int count) {
        for (int i = 0; i < count; ++i)
            bit(int(value >> i));
    }
    // A number, its highest bit first.
    void highFirst(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bit(int(value >> i));
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

// Runs of four or more, and every marker byte, as marker, count, byte; a count of 0 is a run
// of 256 in version 2 and of 255 in version 1, and that is how the longest runs are written.
inline QByteArray runLength(QByteArrayView data, unsigned char marker, int version) {
    const int longest = version == 1 ? 255 : 256;
    QByteArray packed;
    for (qsizetype i = 0; i < data.size();) {
        qsizetype run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < longest)
            ++run;
        if (run >= 4 || std::uint8_t(data[i]) == marker) {
            packed.append(char(marker)).append(char(run == longest ? 0 : run)).append(data[i]);
        } else {
            packed.append(data.sliced(i, run));
        }
        i += run;
    }
    return packed;
}

// Huffman codes of the data's bytes as a squeezed entry holds them: the table (for each value a
// 5-bit length, then the code's bits as the stream gives them), then each byte's code.
inline QByteArray squeeze(QByteArrayView data) {
    std::array<long, 256> counts{};
    for (const char c : data)
        ++counts[std::uint8_t(c)];
    // Each code's length by Huffman's construction; a lone value gets a code of one bit.
    std::array<int, 256> lengths{};
    using Node = std::pair<long, std::vector<int>>;
    auto heavier = [](const Node& a, const Node& b) { return a.first > b.first; };
    std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
    for (int v = 0; v < 256; ++v)
        if (counts[size_t(v)])
            queue.push({counts[size_t(v)], {v}});
    if (queue.size() == 1)
        lengths[size_t(queue.top().second.front())] = 1;
    while (queue.size() > 1) {
        Node a = queue.top();
        queue.pop();
        Node b = queue.top();
        queue.pop();
        for (int v : a.second)
            ++lengths[size_t(v)];
        for (int v : b.second)
            ++lengths[size_t(v)];
        a.second.insert(a.second.end(), b.second.begin(), b.second.end());
        queue.push({a.first + b.first, a.second});
    }
    // Canonical codes: by length, then value.
    std::vector<int> order;
    for (int v = 0; v < 256; ++v)
        if (lengths[size_t(v)])
            order.push_back(v);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return std::pair(lengths[size_t(a)], a) < std::pair(lengths[size_t(b)], b);
    });
    std::array<unsigned, 256> codes{};
    unsigned code = 0;
    int previous = 0;
    for (int v : order) {
        code <<= lengths[size_t(v)] - previous;
        previous = lengths[size_t(v)];
        codes[size_t(v)] = code++;
    }
    Bits bits;
    for (int v = 0; v < 256; ++v) {
        bits.lowFirst(unsigned(lengths[size_t(v)]), 5);
        bits.highFirst(codes[size_t(v)], lengths[size_t(v)]);
    }
    for (const char c : data)
        bits.highFirst(codes[std::uint8_t(c)], lengths[std::uint8_t(c)]);
    return bits.bytes();
}

// LZW codes of the data: 9 bits growing to 12 as the reader's table grows, no more strings
// once it holds 4096, 256 at the end; the one-pass mode then adds the checksum and the size.
inline Bits crunchBits(QByteArrayView data) {
    Bits bits;
    QHash<QByteArray, int> strings;
    for (int c = 0; c < 256; ++c)
        strings.insert(QByteArray(1, char(c)), c);
    int next = 258;       // the writer's next string
    int readerNext = 258; // the reader's, one string behind
    int width = 9;
    bool first = true;
    const auto put = [&](int code) {
        while (width < 12 && readerNext + 1 >= 1 << width)
            ++width;
        bits.highFirst(unsigned(code), width);
        if (!first && readerNext < 4096)
            ++readerNext;
        first = false;
    };
    QByteArray current;
    for (const char c : data) {
        const QByteArray longer = current + c;
        if (strings.contains(longer)) {
            current = longer;
            continue;
        }
        put(strings.value(current));
        if (next < 4096)
            strings.insert(longer, next++);
        current = QByteArray(1, c);
    }
    if (!current.isEmpty())
        put(strings.value(current));
    put(256);
    return bits;
}

// The checksum an entry keeps: the sum of the bytes in version 1; in version 2 the sum of each
// byte XOR its place counted from 1, kept as a byte.
inline int checksum(QByteArrayView data, int version) {
    unsigned sum = 0;
    for (qsizetype i = 0; i < data.size(); ++i)
        sum += version == 1 ? std::uint8_t(data[i]) : std::uint8_t(data[i]) ^ ((i + 1) & 0xff);
    return int(sum & 0xffff);
}

struct ArcFile {
    int version = 2;
    int mode = Stored;
    QByteArray name;
    char type = 'S';
    QByteArray data;
    int recordLength = 0;
    int marker = -1; // the packed mode's marker: -1 for the version's own ($DB or $FE)
};

// An entry: its header and its packed bytes, unpadded. A checksum given is written in place of
// the right one.
inline QByteArray arcEntry(const ArcFile& file, int givenChecksum = -1) {
    const int marker = file.marker >= 0 ? file.marker : file.version == 1 ? 0xdb : kMarker;
    QByteArray packed;
    switch (file.mode) {
    case Stored:
        packed = file.data;
        break;
    case Packed:
        packed = runLength(file.data, std::uint8_t(marker), file.version);
        break;
    case Squeezed:
        packed = squeeze(file.data);
        break;
    case Crunched:
        packed = crunchBits(runLength(file.data, kMarker, file.version)).bytes();
        break;
    case SqueezedPacked:
        packed = squeeze(runLength(file.data, kMarker, file.version));
        break;
    case OnePass: {
        Bits bits = crunchBits(runLength(file.data, kMarker, file.version));
        bits.highFirst(
            unsigned(givenChecksum >= 0 ? givenChecksum : checksum(file.data, file.version)), 16);
        bits.highFirst(unsigned(file.data.size()), 24);
        bits.highFirst(0, 16);
        packed = bits.bytes();
        break;
    }
    }
    QByteArray rest;
    rest.append(file.type).append(char(file.name.size())).append(file.name);
    if (file.version == 2)
        rest.append(char(file.recordLength)).append(2, '\0');
    if (file.mode == Packed)
        rest.append(char(marker));
    rest += packed;
    const qsizetype blocks = (9 + rest.size() + kBlockBytes - 1) / kBlockBytes;
    // The one-pass mode keeps its checksum and size after its codes, not in its header.
    const bool onePass = file.mode == OnePass;
    const int sum = onePass              ? 0
                    : givenChecksum >= 0 ? givenChecksum
                                         : checksum(file.data, file.version);
    const qsizetype size = onePass ? 0 : file.data.size();
    QByteArray entry;
    entry.append(char(file.version)).append(char(file.mode));
    entry.append(char(sum & 0xff)).append(char(sum >> 8));
    entry.append(char(size & 0xff)).append(char(size >> 8 & 0xff)).append(char(size >> 16));
    entry.append(char(blocks & 0xff)).append(char(blocks >> 8));
    return entry + rest;
}

// Entries one after the other, each padded to its blocks but the last.
inline QByteArray arc(const QList<QByteArray>& entries) {
    QByteArray bytes;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray& entry = entries[i];
        const qsizetype blocks = std::uint8_t(entry[7]) | std::uint8_t(entry[8]) << 8;
        bytes += i + 1 < entries.size() ? entry.leftJustified(blocks * kBlockBytes, '\0') : entry;
    }
    return bytes;
}

// An SDA: a BASIC program at $0801 of the one line given, SYS 2063, padded up to where that line
// number puts the archive ((line - 6) blocks), then the archive.
inline QByteArray sda(int line, const QByteArray& archive) {
    QByteArray program("\x01\x08\x0d\x08", 4);
    program.append(char(line & 0xff)).append(char(line >> 8)).append('\x9e').append("2063");
    program.append(3, '\0');
    return program.leftJustified((line - 6) * kBlockBytes, '\0') + archive;
}

struct ArkiveFile {
    int typeByte = 0x81;
    QByteArray name;
    QByteArray data;
    int recordLength = 0; // a REL file's
    int sideSectors = 0;  // a REL file's side sectors, after its data blocks
};

// An Arkive archive: the count, the directory, then from the next block each file in whole
// blocks, the last one's ending with its last byte.
inline QByteArray arkive(const QList<ArkiveFile>& files) {
    QByteArray directory(1, char(files.size()));
    QByteArray data;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const ArkiveFile& file = files[i];
        const qsizetype dataBlocks =
            std::max<qsizetype>(1, (file.data.size() + kBlockBytes - 1) / kBlockBytes);
        const qsizetype blocks = dataBlocks + file.sideSectors;
        const int last = int(file.data.size() - (dataBlocks - 1) * kBlockBytes + 1);
        QByteArray entry;
        entry.append(char(file.typeByte)).append(char(last));
        entry.append(file.name.leftJustified(16, '\xa0'));
        entry.append(char(file.recordLength)).append(6, '\0');
        entry.append(char(file.sideSectors))
            .append(char(file.sideSectors ? 0x0f + 2 * dataBlocks : 0));
        entry.append(char(blocks & 0xff)).append(char(blocks >> 8));
        directory += entry;
        QByteArray stored = file.data.leftJustified(dataBlocks * kBlockBytes, '\0') +
                            QByteArray(file.sideSectors * kBlockBytes, '\x5a');
        if (i + 1 == files.size() && file.sideSectors == 0)
            stored = file.data;
        data += stored;
    }
    const qsizetype start = (directory.size() + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    return directory.leftJustified(start, '\0') + data;
}

} // namespace arcLayout
