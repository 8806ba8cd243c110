/*
 * Reads a Lynx archive into a list of stored files and rewrites it whole when a file is added or
 * replaced. parse goes from the BASIC program through the text directory, places each file by the
 * block counts before it and fills m_stored; list then turns these into entries. A broken
 * directory fails the whole archive, while some faults in a single file's sizes only set its
 * refusal. write sends the bytes from rebuilt through fromBytes again, so the members change only
 * once the new archive has been parsed.
 */
#include "disk/LynxArchive.h"

#include "disk/CommodoreNames.h"

#include <cstring>

namespace {
constexpr int kLoadAddress = 0x0801;
// The signature this program writes. cbmconvert takes an archive only when its signature line
// is about as long as the usual ones: 22 to 24 characters work, 21 or 25 do not.
constexpr char kOwnSignature[] = "* LYNX BY TEXTCONVERT *";

QString damaged(const QString& what) {
    return QStringLiteral("The Lynx archive is damaged: ") + what;
}

// Where the BASIC program at the start ends, after the CR that follows it: each line is a link,
// a line number and text up to a 0 byte, and a link of 0 ends the program. The links are not
// followed, as a relocated stub's may point anywhere.
std::optional<qsizetype> afterStub(const QByteArray& bytes) {
    if (bytes.size() < 4 || bytes[0] != char(kLoadAddress & 0xFF) ||
        bytes[1] != char(kLoadAddress >> 8))
        return std::nullopt;
    qsizetype at = 2;
    // Each turn passes at least five bytes, so the loop ends. In the program stub() writes, the
    // line starts at 2, its 0 byte is at 41, the ending link at 42 and the CR at 44, so 45 is
    // returned.
    while (at + 2 <= bytes.size()) {
        if (bytes[at] == 0 && bytes[at + 1] == 0) {
            at += 2;
            if (at < bytes.size() && bytes[at] == '\r')
                return at + 1;
            return std::nullopt;
        }
        const qsizetype end = bytes.indexOf('\0', at + 4);
        if (at + 4 > bytes.size() || end < 0)
            return std::nullopt;
        at = end + 1;
    }
    return std::nullopt;
}

// The directory's text, one CR-ended line at a time, never past its limit.
struct Lines {
    const QByteArray& bytes;
    qsizetype at;
    qsizetype limit;

    std::optional<QByteArray> next() {
        const qsizetype end = bytes.indexOf('\r', at);
        // A line counts only when its CR lies before the limit, so once parse has set that to the
        // directory's end, file data is not taken for text. On failure the place does not move.
        if (end < 0 || end >= limit)
            return std::nullopt;
        QByteArray line = bytes.mid(at, end - at);
        at = end + 1;
        return line;
    }
    // A decimal number with blanks around it; nothing, and the place kept, when it is none.
    std::optional<int> number() {
        const qsizetype start = at;
        const auto line = next();
        if (line) {
            const QByteArray digits = line->trimmed();
            // Six digits at most keep toInt and the block sums in parse clear of overflow; a sign
            // or an empty line makes it no number.
            bool ok = digits.size() >= 1 && digits.size() <= 6;
            for (const char c : digits)
                ok = ok && c >= '0' && c <= '9';
            if (ok)
                return digits.toInt();
        }
        at = start;
        return std::nullopt;
    }
};

// The position in the string is the type's number: parse takes the type from it and rebuilt looks
// the letter up, so the order must match the type values.
const char kLetters[] = "DSPUR"; // by type

QByteArray numberLine(qint64 n) {
    return ' ' + QByteArray::number(n) + " \r";
}

// The BASIC program at the start: 10 PRINT"{clr}..." and the end of the program.
QByteArray stub() {
    static const char text[] = "\x0a\x00\x99\"\x93USE LYNX TO UNPACK THIS ARCHIVE\"";
    QByteArray line(text, sizeof text); // with its 0 byte, which ends the line
    // The link is the address after this line: 2 link bytes and 38 line bytes past $0801 make
    // $0829, where the ending link lies.
    const int next = kLoadAddress + 2 + int(line.size());
    QByteArray bytes;
    bytes.append(char(kLoadAddress & 0xFF)).append(char(kLoadAddress >> 8));
    bytes.append(char(next & 0xFF)).append(char(next >> 8)).append(line);
    bytes.append('\0').append('\0').append('\r');
    return bytes;
}
} // namespace

Expected<std::unique_ptr<LynxArchive>, QString> LynxArchive::fromBytes(QByteArray bytes) {
    std::unique_ptr<LynxArchive> archive(new LynxArchive(std::move(bytes)));
    if (auto parsed = archive->parse(); !parsed)
        return unexpected(parsed.error());
    archive->list();
    return archive;
}

std::unique_ptr<LynxArchive> LynxArchive::empty() {
    // value() counts on the output of rebuilt passing parse; with no files it is one padded
    // directory block with no data behind it.
    return std::move(fromBytes(rebuilt({}, {})).value());
}

Expected<void, QString> LynxArchive::parse() {
    const auto start = afterStub(m_bytes);
    if (!start) {
        return unexpected(QStringLiteral("This is no Lynx archive: it does not start with a BASIC "
                                         "program at $0801 followed by a CR"));
    }
    // The first line is read with the whole file as limit, because only its number tells where the
    // directory ends.
    Lines lines{m_bytes, *start, m_bytes.size()};
    const auto header = lines.next();
    qsizetype digits = 0;
    const QByteArray first = header ? header->trimmed() : QByteArray();
    while (digits < first.size() && digits < 6 && first[digits] >= '0' && first[digits] <= '9')
        ++digits;
    if (digits == 0) {
        return unexpected(
            QStringLiteral("This is no Lynx archive: the line after its BASIC program "
                           "does not give the directory's blocks"));
    }
    const int directoryBlocks = first.left(digits).toInt();
    m_signature = first.mid(digits).trimmed();
    const qint64 dataStart = qint64(directoryBlocks) * kBlockBytes;
    lines.limit = std::min<qint64>(dataStart, m_bytes.size());
    const auto count = lines.number();
    if (!count) {
        return unexpected(damaged(QStringLiteral("its directory does not give the number of files "
                                                 "within its %1 blocks")
                                      .arg(directoryBlocks)));
    }
    qint64 offset = dataStart;
    for (int i = 0; i < *count; ++i) {
        Stored entry;
        const bool last = i + 1 == *count;
        // The name is 16 bytes padded with $A0 and a CR; a shorter line is a shorter name. A
        // CR within a name would end it, so a line of up to 16 bytes is the name.
        QByteArray name;
        if (const auto line = lines.next(); line && line->size() <= 16) {
            name = *line;
        } else {
            return unexpected(damaged(QStringLiteral("the directory's file %1 of %2 has no name")
                                          .arg(i + 1)
                                          .arg(*count)));
        }
        while (name.endsWith('\xa0'))
            name.chop(1);
        entry.name = name;
        const QString subject = QStringLiteral("the directory's file %1 of %2 (%3)")
                                    .arg(i + 1)
                                    .arg(*count)
                                    .arg(commodoreNames::listedNameOf(name, Seq).chopped(4));
        const auto blocks = lines.number();
        const auto letter = blocks ? lines.next() : std::nullopt;
        const QByteArray code = letter ? letter->trimmed() : QByteArray();
        // strchr would also find the string's closing 0, so a 0 byte is turned away first.
        const char* type =
            code.size() == 1 && code[0] != '\0' ? std::strchr(kLetters, code[0]) : nullptr;
        if (!blocks || !type) {
            return unexpected(
                damaged(subject + (blocks ? QStringLiteral(" has no type P, S, U or R")
                                          : QStringLiteral(" has no block count"))));
        }
        entry.blocks = *blocks;
        entry.type = int(type - kLetters);
        if (entry.type == Rel) {
            const auto length = lines.number();
            if (!length || *length < 1 || *length > 254) {
                return unexpected(
                    damaged(subject + QStringLiteral(" is a REL file without a record "
                                                     "length from 1 to 254")));
            }
            entry.recordLength = *length;
        }
        const auto lastBlock = lines.number();
        // Only the last file may lack this line, as no other file's lines follow it; -1 marks the
        // gap and leads to a refusal below instead of failing the archive.
        if (!lastBlock && !last) {
            return unexpected(damaged(subject + QStringLiteral(" has no last block size")));
        }
        entry.lastBlock = lastBlock ? *lastBlock : -1;
        entry.offset = offset;
        offset += qint64(entry.blocks) * kBlockBytes;

        // The data: whole blocks, the last holding (last block size - 1) bytes; a REL file's
        // side sectors, one for each 120 data blocks, come first.
        qint64 dataBlocks = entry.blocks;
        if (entry.type == Rel) {
            dataBlocks = entry.blocks - (entry.blocks + 120) / 121;
            entry.skip = (entry.blocks - dataBlocks) * kBlockBytes;
        }
        // The order matters: a missing size, held as -1, must be told as missing before the range
        // test sees it. The REL test counts back: 122 blocks give 2 side sectors and 120 data
        // blocks, but these need only 1, and 121 is not 122. Without data blocks the size is not
        // tested, since write stores 0 for an empty file.
        if (entry.lastBlock < 0) {
            entry.refusal = damaged(subject + QStringLiteral(" lacks its last block size, so "
                                                             "where the file ends is unknown"));
        } else if (entry.type == Rel && dataBlocks + (dataBlocks + 119) / 120 != entry.blocks) {
            entry.refusal = damaged(
                subject +
                QStringLiteral(" is a REL file of %1 blocks, which no count of data blocks and "
                               "side sectors gives")
                    .arg(entry.blocks));
        } else if (dataBlocks > 0 && (entry.lastBlock < 1 || entry.lastBlock > 255)) {
            entry.refusal = damaged(subject + QStringLiteral(" has the last block size %1; it "
                                                             "is from 1 to 255")
                                                  .arg(entry.lastBlock));
        } else {
            entry.length =
                dataBlocks == 0 ? 0 : (dataBlocks - 1) * kBlockBytes + entry.lastBlock - 1;
            const qint64 end = entry.offset + entry.skip + entry.length;
            // Only the data must be there, not the rest of its last block, which rebuilt leaves
            // out for the archive's last file.
            if (end > m_bytes.size() && entry.length > 0)
                entry.refusal = damaged(subject + QStringLiteral(" needs %1 bytes up to byte %2, "
                                                                 "but the archive ends at %3")
                                                      .arg(entry.skip + entry.length)
                                                      .arg(end)
                                                      .arg(m_bytes.size()));
        }
        m_stored.append(entry);
    }
    return {};
}

// readable uses an entry's index to look into m_stored, so each stored file needs its entry,
// refused ones included, in the same order.
void LynxArchive::list() {
    QList<Entry> entries;
    for (const Stored& stored : m_stored) {
        Entry entry;
        entry.name = stored.name;
        entry.type = stored.type;
        entry.recordLength = stored.recordLength;
        entry.refusal = stored.refusal;
        entry.size = stored.refusal.isEmpty() ? stored.length : 0;
        entries.append(entry);
    }
    setEntries(std::move(entries));
}

Expected<QByteArray, QString> LynxArchive::readable(const Entry& entry) const {
    const Stored& stored = m_stored.at(entry.index);
    return m_bytes.mid(stored.offset + stored.skip, stored.length);
}

// blocks[i] holds the bytes of stored[i]. Names must have at most 16 bytes and each last block
// size must be known, which the checks in write see to. The stored offsets are not used, as the
// block counts alone place the files.
QByteArray LynxArchive::rebuilt(const QList<QByteArray>& blocks, const QList<Stored>& stored) {
    QByteArray directory = numberLine(stored.size());
    for (const Stored& entry : stored) {
        directory.append(entry.name).append(16 - entry.name.size(), '\xa0').append('\r');
        directory.append(numberLine(entry.blocks));
        directory.append(kLetters[entry.type]).append('\r');
        if (entry.type == Rel)
            directory.append(numberLine(entry.recordLength));
        directory.append(numberLine(entry.lastBlock));
    }
    // The first line gives the directory's own blocks, which its length decides.
    QByteArray bytes;
    // The number is part of the text it measures, so it is raised until everything fits; a longer
    // number may add a byte, but each step adds a whole block of room. The padding then makes the
    // data start just where parse computes it.
    for (int directoryBlocks = 1;; ++directoryBlocks) {
        bytes = stub() + ' ' + QByteArray::number(directoryBlocks) + "  " + kOwnSignature + '\r' +
                directory;
        if (bytes.size() <= qsizetype(directoryBlocks) * kBlockBytes) {
            bytes.append(directoryBlocks * kBlockBytes - bytes.size(), '\0');
            break;
        }
    }
    // Each file fills its blocks but the last, which ends with its data.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        bytes.append(blocks[i]);
        // A file of 2 blocks and 300 bytes gets 208 zeros, so the next one starts 508 bytes after
        // it, as parse expects.
        if (i + 1 < blocks.size())
            bytes.append(stored[i].blocks * qsizetype(kBlockBytes) - blocks[i].size(), '\0');
    }
    return bytes;
}

// Replaces the first file with the same name and type, or adds one at the end; the same name under
// another type stays a separate file. A failure leaves the archive as it was.
Expected<void, QString> LynxArchive::write(const QByteArray& name, int type, QByteArrayView data) {
    if (auto fits = commodoreNames::fileNameFits(
            name, '\r', QStringLiteral("it ends a name in a Lynx archive's directory"));
        !fits)
        return fits;
    if (type != Seq && type != Prg && type != Usr)
        return unexpected(
            QStringLiteral("Only SEQ, PRG and USR files are written into a Lynx archive"));
    // A refused file has no length to rely on, so its blocks could not be carried over whole.
    for (const Stored& entry : m_stored)
        if (!entry.refusal.isEmpty())
            return unexpected(entry.refusal + QStringLiteral("; the archive is not rewritten"));
    Stored added;
    added.name = name;
    added.type = type;
    added.blocks = int((data.size() + kBlockBytes - 1) / kBlockBytes);
    // One more than the bytes in the last block: 300 bytes give 2 blocks and 300 - 254 + 1 = 47,
    // and 254 bytes give 1 block and 255.
    added.lastBlock = data.isEmpty() ? 0 : int(data.size() - (added.blocks - 1) * kBlockBytes + 1);
    added.length = data.size();

    // Every file's stored blocks, side sectors and data, as they are.
    QList<Stored> stored = m_stored;
    QList<QByteArray> blocks;
    for (const Stored& entry : stored)
        blocks.append(m_bytes.mid(entry.offset, entry.skip + entry.length));
    qsizetype at = 0;
    while (at < stored.size() && !(stored[at].name == name && stored[at].type == type))
        ++at;
    if (at == stored.size()) {
        stored.append(added);
        blocks.append(data.toByteArray());
    } else {
        stored[at] = added;
        blocks[at] = data.toByteArray();
    }

    // Parsing the new bytes finds the offsets, which added lacks, and catches what the directory
    // cannot hold, such as a block count of seven digits. The signature becomes this program's
    // own, whatever the archive came with.
    auto archive = fromBytes(rebuilt(blocks, stored));
    if (!archive)
        return unexpected(archive.error());
    m_bytes = std::move((*archive)->m_bytes);
    m_stored = std::move((*archive)->m_stored);
    m_signature = std::move((*archive)->m_signature);
    list();
    return {};
}
