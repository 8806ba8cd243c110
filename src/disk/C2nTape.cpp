/*
 * Turns the bytes of a tape image into a list of files, and a file back into tape blocks.
 * fromBytes judges an image by its first byte and leaves the rest to parse, which walks the blocks
 * from front to back and records where each file lies, the bytes a read gives and any reason it
 * cannot be read. blocksOf does the reverse for one file. write splices that result into the image
 * and runs parse again, so that the offsets and the list match the new bytes. A reason that parse
 * leaves in m_rewriteFault stops write before it changes anything.
 */
#include "disk/C2nTape.h"

#include "disk/CommodoreNames.h"

namespace {
// The header blocks' types, and the first byte of a data block.
enum { BasicProgram = 1, DataBlock = 2, Program = 3, DataHeader = 4, EndOfTape = 5 };
constexpr int kDataBytes = C2nTape::kBlockBytes - 1;
// Where a data header's addresses point: the cassette buffer.
constexpr int kBufferStart = 0x033c, kBufferEnd = 0x03fc;

// Reads an address low byte first: $01 $08 gives $0801. The casts keep a byte of $80 or more from
// being sign-extended into the high bits. Both bytes must lie in the array, which parse makes sure
// of by checking for a whole header block first.
int word(const QByteArray& bytes, qint64 at) {
    return std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8;
}

QString damaged(const QString& what) {
    return QStringLiteral("The C2N tape is damaged: ") + what;
}

// Puts the type at byte 0, the start at 1 and 2, the end at 3 and 4 and the name from 5, where
// parse looks for them. Both addresses must fit in 16 bits, as only two bytes of each are kept.
QByteArray headerBlock(int type, int start, int end, const QByteArray& name) {
    QByteArray block;
    block.append(char(type)).append(char(start & 0xff)).append(char(start >> 8));
    block.append(char(end & 0xff)).append(char(end >> 8));
    return (block + name).leftJustified(C2nTape::kBlockBytes, ' ');
}

// Where a data file's last block ends: at its first $00 that the bytes of the block before
// follow to the end, or at its end; the data bytes it holds.
int lastBlockBytes(QByteArrayView last, QByteArrayView before) {
    // Byte 0 is the block's type, so a mark at byte end leaves end - 1 data bytes: data at 1 to 3
    // and the mark at 4 give 3. At 191 both tails are empty and compare equal, the case of 190
    // data bytes. Both views must be whole blocks, or the slices would reach outside them.
    for (int end = 1; end < C2nTape::kBlockBytes; ++end)
        if (last[end] == 0 && last.sliced(end + 1) == before.sliced(end + 1))
            return end - 1;
    return kDataBytes;
}
} // namespace

Expected<std::unique_ptr<C2nTape>, QString> C2nTape::fromBytes(QByteArray bytes) {
    // An empty image is a tape without files, and a write then starts it at byte 0.
    if (!bytes.isEmpty()) {
        const int type = std::uint8_t(bytes[0]);
        if (type != BasicProgram && type != Program && type != DataHeader && type != EndOfTape)
            return unexpected(QStringLiteral("This is no C2N tape: its first block is of type %1, "
                                             "where a tape starts with a header block (type 1, "
                                             "3, 4 or 5)")
                                  .arg(type));
    }
    std::unique_ptr<C2nTape> tape(new C2nTape(std::move(bytes)));
    tape->parse();
    return tape;
}

// Rebuilds everything derived from m_bytes. An entry and its Stored are appended together, even
// for a refused program, because write and readable look up m_stored by the entry's index.
void C2nTape::parse() {
    m_stored.clear();
    QList<Entry> entries;
    const QByteArray& bytes = m_bytes;
    const qint64 size = bytes.size();
    qint64 at = 0;
    bool cutShort = false;
    while (at < size) {
        const int type = std::uint8_t(bytes[at]);
        if (type != BasicProgram && type != Program && type != DataHeader)
            break; // the end of the tape, or blocks no header owns
        Entry entry;
        Stored stored;
        stored.start = at;
        // m_tail then stays at or before this header, and the check of the tail at the end of
        // parse makes it a reason against rewriting.
        if (at + kBlockBytes > size) {
            // A header cut short holds no file that could be read; the rest is kept as it is.
            break;
        }
        // The name field is bytes 5 to 20. Its padding cannot be told from blanks of the name
        // itself, which is why blocksOf refuses a name that ends in one: write could not find it
        // again by comparing names.
        entry.name = bytes.mid(at + 5, 16);
        while (entry.name.endsWith(' '))
            entry.name.chop(1);
        const int start = word(bytes, at + 1), end = word(bytes, at + 3);
        at += kBlockBytes;
        if (type == DataHeader) {
            entry.type = Seq;
            // The first data block has no data block before it, so its tail is compared with the
            // header block, from which blocksOf fills it.
            QByteArrayView before = QByteArrayView(bytes).sliced(stored.start, kBlockBytes);
            enum class End { NoBlock, Marked, Unmarked, CutShort } how = End::NoBlock;
            while (at < size && bytes[at] == DataBlock) {
                const QByteArrayView block =
                    QByteArrayView(bytes).sliced(at, std::min<qint64>(kBlockBytes, size - at));
                const bool last = at + kBlockBytes >= size || bytes[at + kBlockBytes] != DataBlock;
                qsizetype kept = kDataBytes;
                // Only the image's end makes a block short. If just the type byte is there, kept
                // is 0. No mark is looked for, as the comparison needs a whole block.
                if (block.size() < kBlockBytes) {
                    kept = block.size() - 1;
                    how = End::CutShort;
                    cutShort = true;
                } else if (last) {
                    kept = lastBlockBytes(block, before);
                    // A mark leaves at most 190 data bytes, so a count of 191 can only mean that
                    // none was found.
                    how = kept < kDataBytes ? End::Marked : End::Unmarked;
                }
                stored.data.append(block.sliced(1, kept));
                before = block;
                at += block.size();
            }
            const qsizetype read = stored.data.size();
            switch (how) {
            case End::NoBlock:
                entry.warning = QStringLiteral("its header is followed by no data block: it was "
                                               "read as empty");
                break;
            case End::Marked:
                entry.warning = QStringLiteral("a tape keeps no data file's length: it was taken "
                                               "from the end mark in its last block, %1 bytes")
                                    .arg(read);
                break;
            case End::Unmarked:
                entry.warning = QStringLiteral("a tape keeps no data file's length, and its last "
                                               "block has no end mark: all %1 bytes of its "
                                               "blocks were read")
                                    .arg(read);
                break;
            case End::CutShort:
                entry.warning = QStringLiteral("its last block is cut short by the tape's end: "
                                               "the %1 bytes there were read")
                                    .arg(read);
                break;
            }
            entry.size = stored.data.size();
        } else {
            entry.type = Prg;
            // The end address is one past the last byte: $0801 to $080B is 10 bytes. Equal
            // addresses give an empty program, which is valid.
            const qint64 length = qint64(end) - start;
            if (length < 0) {
                entry.refusal = damaged(QStringLiteral("the program %1 ends at $%2, before its "
                                                       "start at $%3")
                                            .arg(commodoreNames::listedNameOf(entry.name, Prg))
                                            .arg(end, 4, 16, QLatin1Char('0'))
                                            .arg(start, 4, 16, QLatin1Char('0')));
            } else if (at + length > size) {
                entry.refusal = damaged(QStringLiteral("the program %1 needs %2 bytes after its "
                                                       "header, and the tape has %3")
                                            .arg(commodoreNames::listedNameOf(entry.name, Prg))
                                            .arg(length)
                                            .arg(size - at));
            } else {
                // The load address stands only in the header, while a PRG file starts with it, so
                // it is put back in front and the size is two more than the bytes on the tape.
                stored.data.append(char(start & 0xff)).append(char(start >> 8));
                stored.data.append(bytes.mid(at, length));
                entry.size = stored.data.size();
                at += length;
            }
        }
        stored.end = at;
        entries.append(entry);
        m_stored.append(stored);
        // The blocks after a program whose bytes cannot be found are no file's.
        if (!entry.refusal.isEmpty())
            break;
    }
    m_tail = m_stored.isEmpty() ? 0 : m_stored.last().end;
    m_rewriteFault.clear();
    for (const Entry& entry : std::as_const(entries))
        if (!entry.refusal.isEmpty())
            m_rewriteFault = entry.refusal;
    // A cut data block is consumed up to the image's end, so m_tail equals size and the check of
    // the tail below would not notice it.
    if (m_rewriteFault.isEmpty() && cutShort)
        m_rewriteFault = damaged(QStringLiteral("its last block is cut short"));
    // A tape may simply stop after its last file, or go on with an end block; whatever follows
    // that block's type byte is not examined.
    if (m_rewriteFault.isEmpty() && m_tail < size && std::uint8_t(bytes[m_tail]) != EndOfTape)
        m_rewriteFault = damaged(QStringLiteral("the blocks from byte %1 to its end belong to no "
                                                "file's header")
                                     .arg(m_tail));
    setEntries(std::move(entries));
}

Expected<QByteArray, QString> C2nTape::blocksOf(const QByteArray& name, int type,
                                                QByteArrayView data) {
    if (name.size() > 16)
        return unexpected(QStringLiteral("A name on a C2N tape has at most 16 characters"));
    if (name.endsWith(' '))
        return unexpected(QStringLiteral("A name on a C2N tape cannot end in a blank: the tape "
                                         "pads its names with blanks"));
    if (type == Prg) {
        if (data.size() < 2)
            return unexpected(QStringLiteral("A program needs its load address, two bytes, to go "
                                             "onto a tape"));
        const int load = std::uint8_t(data[0]) | std::uint8_t(data[1]) << 8;
        // One past the last byte, as parse expects. A program that fills $FFFF would need the end
        // $10000, which two bytes cannot hold, so it is refused.
        const qint64 end = load + data.size() - 2;
        if (end > 0xffff)
            return unexpected(QStringLiteral("A program loaded at $%1 of %2 bytes runs past "
                                             "$FFFF, where a tape's end address stops")
                                  .arg(load, 4, 16, QLatin1Char('0'))
                                  .arg(data.size() - 2));
        // A program that loads where some machine's BASIC starts ($0401, $0801, $1001, $1C01)
        // is written to load at the start of BASIC, as cbmconvert writes it.
        return headerBlock((load & 0xff) == 1 ? BasicProgram : Program, load, int(end), name) +
               data.sliced(2).toByteArray();
    }
    if (type != Seq)
        return unexpected(QStringLiteral("Only PRG and SEQ files are written onto a C2N tape"));
    QByteArray blocks = headerBlock(DataHeader, kBufferStart, kBufferEnd, name);
    // Whole blocks of 191 bytes; the last, shorter or of an empty file, ends with the mark $00
    // and the bytes the block before had after it.
    for (qsizetype done = 0;;) {
        // The loop runs at least once, so an empty file still gets a block, with its mark at byte
        // 1. 200 bytes make a full block and one of 9 bytes with its mark at 10.
        const qsizetype count = std::min<qsizetype>(kDataBytes, data.size() - done);
        QByteArray block = QByteArray(1, char(DataBlock)) + data.sliced(done, count).toByteArray();
        if (count < kDataBytes) {
            block.append('\0');
            // blocks does not yet hold this block, so its last 192 bytes are the block before, or
            // the header for the first. Taking them from offset block.size() on brings this block
            // to exactly 192 bytes.
            block.append(blocks.right(kBlockBytes).mid(block.size()));
        }
        blocks += block;
        done += count;
        // Data that fills its last block exactly, such as 382 bytes in two, ends here without a
        // mark.
        if (count < kDataBytes || done == data.size())
            break;
    }
    return blocks;
}

Expected<void, QString> C2nTape::write(const QByteArray& name, int type, QByteArrayView data) {
    if (!m_rewriteFault.isEmpty())
        return unexpected(m_rewriteFault + QStringLiteral("; the tape is not rewritten"));
    // The blocks are made before m_bytes is touched, so a refused name, type or size leaves the
    // tape as it was.
    const auto blocks = blocksOf(name, type, data);
    if (!blocks)
        return unexpected(blocks.error());
    // In place of the file of that name and type, else after the last file.
    qint64 from = m_tail, to = m_tail;
    // The search goes on after a match, so of several files with the same name and type the last
    // is replaced.
    for (const Entry& entry : entries())
        if (entry.name == name && entry.type == type) {
            from = m_stored.at(entry.index).start;
            to = m_stored.at(entry.index).end;
        }
    // Without a match from and to are both m_tail, which inserts the file ahead of any end block.
    // The new blocks may differ in length from the old, so all later offsets have to be found anew
    // by parse.
    m_bytes = m_bytes.left(from) + *blocks + m_bytes.mid(to);
    parse();
    return {};
}

// parse has already gathered the bytes. For a program it refused they were left empty, and the
// reason is in the entry's refusal.
Expected<QByteArray, QString> C2nTape::readable(const Entry& entry) const {
    return m_stored.at(entry.index).data;
}
