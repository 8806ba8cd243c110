#include "disk/TapeRecording.h"

#include "disk/CommodoreNames.h"

#include <bit>
#include <optional>
#include <vector>

namespace {

constexpr QByteArrayView kSignature = "C64-TAPE-RAW";
constexpr qsizetype kVersionAt = 12, kLengthAt = 16;

// A pulse's length in the recording's units, eight cycles each. The bands are the Kernal's
// three pulses as real tapes hold them; what lies outside is noise, a pause or another loader's.
constexpr qint64 kShortFrom = 0x24, kMediumFrom = 0x37, kLongFrom = 0x4A, kLongTo = 0x64;
enum class Pulse : std::uint8_t { Short, Medium, Long, Other, Pause };

// A stretch of this many pulses that are no Kernal block is said to be left unread: fewer are
// the noise between blocks and at the tape's end, a turbo loader's part many times more.
constexpr qint64 kUnreadPulses = 4000;
// A byte whose pulses are not the Kernal's is passed over to the next byte's marker if that
// comes within this many pulses; this many such bytes in a row end the block.
constexpr int kResyncPulses = 24;
constexpr int kBrokenInARow = 8;
// No block is longer than the memory it is loaded into.
constexpr qsizetype kLongestBlock = 9 + 0x10000 + 1; // a countdown, 64 KB and the checksum

constexpr int kHeaderBlockBytes = 192;
enum HeaderType {
    RelocatableProgram = 1,
    DataBlock = 2,
    Program = 3,
    DataHeader = 4,
    EndOfTape = 5
};

class Pulses {
public:
    Pulses(const QByteArray& bytes, int version) : m_bytes(bytes), m_version(version) {}

    struct Read {
        Pulse kind;
        qsizetype next;
    };
    // The pulse that starts at `at`; nothing at the recording's end.
    std::optional<Read> at(qsizetype at) const {
        qsizetype next = at;
        auto length = halfOrWhole(next);
        // Version 2 counts half waves: two make the pulse.
        if (length && m_version == 2 && *length >= 0) {
            const auto second = halfOrWhole(next);
            if (!second)
                return std::nullopt;
            length = *second < 0 ? *second : *length + *second;
        }
        if (!length)
            return std::nullopt;
        return Read{kindOf(*length), next};
    }

private:
    // One value of the recording at `at`, moved past: its units, or -1 for a pause of no length
    // (a version 0 zero).
    std::optional<qint64> halfOrWhole(qsizetype& at) const {
        if (at >= m_bytes.size())
            return std::nullopt;
        const int value = std::uint8_t(m_bytes[at++]);
        if (value != 0)
            return value;
        if (m_version == 0)
            return -1;
        // A zero is followed by the exact cycles, three bytes.
        if (m_bytes.size() - at < 3)
            return std::nullopt;
        const qint64 cycles = std::uint8_t(m_bytes[at]) | std::uint8_t(m_bytes[at + 1]) << 8 |
                              std::uint8_t(m_bytes[at + 2]) << 16;
        at += 3;
        return cycles / 8;
    }

    static Pulse kindOf(qint64 length) {
        if (length < 0 || length > 0xFF)
            return Pulse::Pause;
        if (length < kShortFrom || length > kLongTo)
            return Pulse::Other;
        if (length < kMediumFrom)
            return Pulse::Short;
        return length < kLongFrom ? Pulse::Medium : Pulse::Long;
    }

    const QByteArray& m_bytes;
    int m_version;
};

// One byte as the Kernal writes it: a long and a medium pulse, then nine pairs, (short, medium)
// a 0 and (medium, short) a 1, eight bits least significant first and a check bit that makes
// the nine odd. A long and a short pulse end the block.
struct ByteRead {
    enum Kind : std::uint8_t { Byte, End, Broken } kind = Broken;
    int value = 0;
    bool checked = false; // its check bit is right
    qsizetype next = 0;
};

ByteRead byteAt(const Pulses& pulses, qsizetype at) {
    ByteRead read;
    const auto first = pulses.at(at);
    if (!first || first->kind != Pulse::Long)
        return read;
    const auto second = pulses.at(first->next);
    if (!second)
        return read;
    if (second->kind == Pulse::Short)
        return {ByteRead::End, 0, true, second->next};
    if (second->kind != Pulse::Medium)
        return read;
    qsizetype next = second->next;
    int bits = 0;
    for (int bit = 0; bit < 9; ++bit) {
        const auto a = pulses.at(next);
        const auto b = a ? pulses.at(a->next) : std::nullopt;
        if (!b)
            return read;
        if (a->kind == Pulse::Short && b->kind == Pulse::Medium)
            ;
        else if (a->kind == Pulse::Medium && b->kind == Pulse::Short)
            bits |= 1 << bit;
        else
            return read;
        next = b->next;
    }
    const int value = bits & 0xFF;
    const int ones = std::popcount(unsigned(value));
    return {ByteRead::Byte, value, ((bits >> 8) & 1) == ((ones & 1) ^ 1), next};
}

// A block's copy as it was read.
struct Copy {
    bool repeat = false; // its countdown is the repeat's
    qsizetype at = 0;    // where in the file its first byte starts
    QByteArray bytes;    // without the countdown and the checksum
    std::vector<bool> good;
    int failed = 0;     // bytes whose check bit fails or whose pulses are not the Kernal's
    bool ended = false; // its end mark was read
    int checksum = 0;
    bool checksumRead = false; // the checksum's own check bit holds
    bool summed = false;       // its checksum is the XOR of its bytes
    bool whole() const { return ended && failed == 0 && summed; }
};

struct Run {
    std::optional<Copy> copy;
    bool anyByte = false; // bytes were read, in a block or not
    qsizetype end = 0;    // where the pulses after it start
    qint64 pulses = 0;    // about how many it took
};

// The bytes from a marker at `at` up to the block's end mark, read as one copy when they start
// with a countdown.
Run runAt(const Pulses& pulses, qsizetype at) {
    Run run;
    std::vector<std::pair<int, bool>> values;
    qsizetype next = at;
    bool ended = false;
    int brokenInARow = 0; // the bytes lost since the last one read, each held as a 0 that fails
    while (qsizetype(values.size()) < kLongestBlock) {
        const ByteRead read = byteAt(pulses, next);
        if (read.kind == ByteRead::End) {
            ended = true;
            next = read.next;
            break;
        }
        if (read.kind == ByteRead::Byte) {
            values.emplace_back(read.value, read.checked);
            next = read.next;
            brokenInARow = 0;
            continue;
        }
        if (values.empty() || brokenInARow == kBrokenInARow)
            break;
        // The next marker near on: the byte between is lost.
        std::optional<qsizetype> marker;
        auto pulse = pulses.at(next);
        for (int n = 0; pulse && n < kResyncPulses && !marker; ++n) {
            const auto after = pulses.at(pulse->next);
            if (after && after->kind == Pulse::Long) {
                const auto following = pulses.at(after->next);
                if (following &&
                    (following->kind == Pulse::Medium || following->kind == Pulse::Short))
                    marker = pulse->next;
            }
            pulse = after;
        }
        if (!marker)
            break;
        values.emplace_back(0, false);
        ++brokenInARow;
        next = *marker;
    }
    // Bytes lost at the end are no part of the copy, which is cut short.
    if (!ended)
        values.resize(values.size() - std::size_t(brokenInARow));
    run.anyByte = !values.empty();
    run.end = run.anyByte ? next : (pulses.at(at) ? pulses.at(at)->next : at + 1);
    run.pulses = qint64(values.size()) * 20 + (ended ? 2 : 0);
    if (values.empty())
        return run;

    // The countdown: $89 down to $81 before the first copy, $09 down to $01 before the repeat;
    // a leader that ended late may have taken its first bytes.
    const int first = values.front().first;
    const bool repeat = first >= 0x01 && first <= 0x09;
    if (!repeat && !(first >= 0x81 && first <= 0x89))
        return run;
    const int last = repeat ? 0x01 : 0x81;
    std::size_t i = 0;
    for (int expected = first;; --expected, ++i) {
        if (i >= values.size() || values[i].first != expected || !values[i].second)
            return run;
        if (expected == last)
            break;
    }
    ++i;
    if (i >= values.size())
        return run;
    Copy copy;
    copy.repeat = repeat;
    copy.at = at;
    copy.ended = ended;
    int sum = 0;
    for (std::size_t j = i; j < values.size(); ++j) {
        if (!values[j].second)
            ++copy.failed;
        if (j + 1 < values.size()) {
            copy.bytes.append(char(values[j].first));
            copy.good.push_back(values[j].second);
            sum ^= values[j].first;
        }
    }
    copy.checksum = values.back().first;
    copy.checksumRead = values.back().second;
    copy.summed = sum == copy.checksum;
    run.copy = std::move(copy);
    return run;
}

// A block: its first copy and its repeat, either of which may be missing.
struct Block {
    std::optional<Copy> first, repeat;
    QByteArray bytes;
    QString damage; // why neither copy gives it; empty when one does
    qsizetype at() const { return first ? first->at : repeat->at; }
    bool looksLikeHeader() const {
        if (bytes.size() != kHeaderBlockBytes)
            return false;
        const int type = std::uint8_t(bytes[0]);
        return type == RelocatableProgram || type == Program || type == DataHeader ||
               type == EndOfTape;
    }
};

QString faultsOf(const Copy& copy) {
    QStringList faults;
    if (copy.failed == 1)
        faults << QStringLiteral("1 byte fails its check bit");
    else if (copy.failed > 1)
        faults << QStringLiteral("%1 bytes fail their check bits").arg(copy.failed);
    else if (!copy.summed)
        faults << QStringLiteral("its checksum is wrong");
    if (!copy.ended)
        faults << QStringLiteral("it is cut short");
    return faults.join(QStringLiteral(", and "));
}

// The block's bytes from whichever copy is whole; else, the copies of one length, each byte
// from a copy whose check bit holds, when the checksum then agrees.
void settle(Block& block) {
    for (const auto* copy : {&block.first, &block.repeat})
        if (*copy && (*copy)->whole()) {
            block.bytes = (*copy)->bytes;
            return;
        }
    const Copy& some = block.first ? *block.first : *block.repeat;
    block.bytes = some.bytes;
    if (block.first && block.repeat && block.first->ended && block.repeat->ended &&
        block.first->bytes.size() == block.repeat->bytes.size()) {
        // Each byte from a copy whose check bit holds, as the Kernal mends a block from its
        // repeat; whole when the checksum then agrees.
        const Copy& a = *block.first;
        const Copy& b = *block.repeat;
        bool merged = a.checksumRead || b.checksumRead;
        int sum = 0;
        for (qsizetype i = 0; i < block.bytes.size() && merged; ++i) {
            if (a.good[std::size_t(i)])
                block.bytes[i] = a.bytes[i];
            else if (b.good[std::size_t(i)])
                block.bytes[i] = b.bytes[i];
            else
                merged = false;
            sum ^= std::uint8_t(block.bytes[i]);
        }
        if (merged && sum == (a.checksumRead ? a.checksum : b.checksum))
            return;
        block.bytes = some.bytes;
    }
    if (block.first && block.repeat)
        block.damage = QStringLiteral("both copies, at bytes %1 and %2 of the tape: the first: "
                                      "%3; the repeat: %4")
                           .arg(block.first->at)
                           .arg(block.repeat->at)
                           .arg(faultsOf(*block.first), faultsOf(*block.repeat));
    else
        block.damage = QStringLiteral("its one copy, at byte %1 of the tape: %2")
                           .arg(some.at)
                           .arg(faultsOf(some));
}

// Every block in the recording in order, and the stretches of pulses that are none.
struct Blocks {
    std::vector<Block> blocks;
    QStringList unread;
};

Blocks blocksOf(const QByteArray& bytes, int version) {
    const Pulses pulses(bytes, version);
    std::vector<Copy> copies;
    QStringList unread;
    qsizetype at = TapeRecording::kHeaderBytes;
    qsizetype stretchFrom = at;
    qint64 since = 0;        // pulses since the last copy, pauses not counted
    qint64 beforeLeader = 0; // of them, those before the run of short pulses now going on
    bool inLeader = false;
    const auto stretch = [&](qint64 count) {
        if (count > kUnreadPulses)
            unread << QStringLiteral("the %1 pulses from byte %2 of the tape on are no Kernal "
                                     "block, as a turbo loader writes its own: they are not read")
                          .arg(count)
                          .arg(stretchFrom);
    };
    while (const auto pulse = pulses.at(at)) {
        if (pulse->kind == Pulse::Long) {
            Run run = runAt(pulses, at);
            if (run.copy) {
                stretch(inLeader ? beforeLeader : since);
                copies.push_back(std::move(*run.copy));
                at = stretchFrom = run.end;
                since = beforeLeader = 0;
                inLeader = false;
                continue;
            }
            if (run.anyByte) {
                // Bytes of no block: passed over whole, so that each is read once.
                since += run.pulses;
                inLeader = false;
                at = run.end;
                continue;
            }
        }
        if (pulse->kind != Pulse::Pause) {
            if (pulse->kind != Pulse::Short)
                inLeader = false;
            else if (!inLeader) {
                inLeader = true;
                beforeLeader = since;
            }
            ++since;
        }
        at = pulse->next;
    }
    stretch(since);

    // A repeat belongs to the first copy just before it; either may be missing.
    Blocks result;
    result.unread = unread;
    for (Copy& copy : copies) {
        const Block* last = result.blocks.empty() ? nullptr : &result.blocks.back();
        // Of one length, unless either was cut short.
        if (copy.repeat && last && last->first && !last->repeat &&
            (!copy.ended || !last->first->ended ||
             copy.bytes.size() == last->first->bytes.size())) {
            result.blocks.back().repeat = std::move(copy);
            continue;
        }
        Block block;
        (copy.repeat ? block.repeat : block.first) = std::move(copy);
        result.blocks.push_back(std::move(block));
    }
    for (Block& block : result.blocks)
        settle(block);
    return result;
}

int word(const QByteArray& bytes, qsizetype at) {
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
}

QByteArray unpadded(QByteArray name) {
    while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\xa0'))
        name.chop(1);
    return name;
}

QString hex(int value) {
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

Expected<std::unique_ptr<TapeRecording>, QString> TapeRecording::fromBytes(QByteArray bytes) {
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(kSignature))
        return unexpected(QStringLiteral("This is no TAP tape: it does not start with the "
                                         "20-byte header that begins \"C64-TAPE-RAW\""));
    const int version = std::uint8_t(bytes[kVersionAt]);
    if (version > 2)
        return unexpected(QStringLiteral("This TAP tape is of version %1; versions 0, 1 and 2 "
                                         "are read")
                              .arg(version));
    std::unique_ptr<TapeRecording> tape(new TapeRecording(std::move(bytes)));
    const QByteArray& data = tape->m_bytes;
    QStringList notes;
    const qint64 counted = qint64(word(data, kLengthAt)) | qint64(word(data, kLengthAt + 2)) << 16;
    if (counted > data.size() - kHeaderBytes)
        notes << QStringLiteral("the tape is cut short: its header counts %1 bytes of pulses, "
                                "the file holds %2")
                     .arg(counted)
                     .arg(data.size() - kHeaderBytes);
    Blocks found = blocksOf(data, version);
    notes << found.unread;

    QList<Entry> entries;
    const std::vector<Block>& blocks = found.blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& header = blocks[i];
        if (!header.looksLikeHeader()) {
            notes << QStringLiteral("the block at byte %1 of the tape belongs to no file's "
                                    "header: it is not read")
                         .arg(header.at());
            continue;
        }
        const int type = std::uint8_t(header.bytes[0]);
        if (type == EndOfTape)
            continue;
        Entry entry;
        entry.name = unpadded(header.bytes.mid(5, 16));
        entry.type = type == DataHeader ? Seq : Prg;
        const QString listed = commodoreNames::listedNameOf(entry.name, entry.type);
        const auto damaged = [&](const QString& block, const QString& damage) {
            if (entry.refusal.isEmpty())
                entry.refusal = QStringLiteral("\"%1\" is damaged on the tape: %2 is not read "
                                               "whole from %3")
                                    .arg(listed, block, damage);
        };
        if (!header.damage.isEmpty())
            damaged(QStringLiteral("its header"), header.damage);
        QByteArray file;
        if (type == DataHeader) {
            // Blocks of $02 and 191 bytes; the last ends at the $00 that CLOSE wrote, and
            // holds what the block before left after it.
            int n = 0;
            while (i + 1 < blocks.size() && blocks[i + 1].bytes.size() == kHeaderBlockBytes &&
                   blocks[i + 1].bytes[0] == char(DataBlock)) {
                const Block& block = blocks[++i];
                ++n;
                if (!block.damage.isEmpty())
                    damaged(QStringLiteral("its data block %1").arg(n), block.damage);
                file += block.bytes.mid(1);
            }
            const qsizetype lastFrom = file.size() - (kHeaderBlockBytes - 1);
            const qsizetype end = n > 0 ? file.indexOf('\0', lastFrom) : -1;
            if (n == 0)
                entry.refusal = QStringLiteral("The tape holds the header of \"%1\" but none of "
                                               "its data blocks")
                                    .arg(listed);
            else if (end < 0)
                entry.warning = QStringLiteral("its last block holds no end-of-file byte ($00), "
                                               "as if a block were missing: all %1 bytes were "
                                               "read")
                                    .arg(file.size());
            else
                file.truncate(end);
        } else {
            const int start = word(header.bytes, 1), end = word(header.bytes, 3);
            QString addresses =
                end > start ? QStringLiteral("%1-%2").arg(hex(start), hex(end - 1)) : hex(start);
            if (type == RelocatableProgram)
                addresses += QStringLiteral(", relocatable");
            entry.setDetails(std::move(addresses));
            // The block after the header is its data, unless it is another file's header.
            const bool data = i + 1 < blocks.size() && (blocks[i + 1].bytes.size() == end - start ||
                                                        !blocks[i + 1].looksLikeHeader());
            if (!data) {
                entry.refusal = QStringLiteral("The tape holds the header of \"%1\" but not its "
                                               "data block")
                                    .arg(listed);
            } else {
                const Block& block = blocks[++i];
                if (!block.damage.isEmpty())
                    damaged(QStringLiteral("its data block"), block.damage);
                else if (block.bytes.size() != end - start)
                    entry.warning = QStringLiteral("its header gives %1 bytes, its data block "
                                                   "holds %2: those were read")
                                        .arg(std::max(0, end - start))
                                        .arg(block.bytes.size());
                file = QByteArray(1, char(start & 0xFF)) + char(start >> 8) + block.bytes;
            }
        }
        if (entry.refusal.isEmpty())
            entry.size = file.size();
        else
            file.clear();
        entries.append(entry);
        tape->m_files.append(file);
    }
    tape->setEntries(std::move(entries));
    tape->m_notice = notes.join(QStringLiteral("; "));
    return tape;
}

QString TapeRecording::writeRefusal() const {
    return QStringLiteral("A TAP tape is not written: it is a recording of a tape's pulses, which "
                          "this program only reads");
}

Expected<void, QString> TapeRecording::write(const QByteArray&, int, QByteArrayView) {
    return unexpected(writeRefusal());
}

Expected<QByteArray, QString> TapeRecording::readable(const Entry& entry) const {
    return m_files.at(entry.index);
}
