/*
 * Reads and writes the single Commodore file behind a 26-byte PC64 header. fromBytes checks the
 * bytes and the type, then list turns the header into the one entry; write has build make new
 * bytes, swaps them in and lists again. The type never comes from the bytes: the caller passes it
 * in.
 */
#include "disk/Pc64File.h"

#include "disk/CommodoreNames.h"

namespace {
constexpr char kSignature[] = "C64File"; // and its 0 byte

// Indexed by the type number, so the order must match the type constants.
const char* letters = "DSPUR"; // by type
} // namespace

std::optional<int> Pc64File::typeOfSuffix(const QString& suffix) {
    const auto digit = [&](int i) { return suffix[i] >= u'0' && suffix[i] <= u'9'; };
    // The length is tested first, so digit never indexes past a short suffix.
    if (suffix.size() != 3 || !digit(1) || !digit(2))
        return std::nullopt;
    switch (suffix[0].toUpper().unicode()) {
    case 'P':
        return Prg;
    case 'S':
        return Seq;
    case 'U':
        return Usr;
    case 'R':
        return Rel;
    default:
        return std::nullopt;
    }
}

// The type must be an index into letters. A number of 7 is padded to 07; 100 would give four
// characters, which typeOfSuffix refuses.
QString Pc64File::suffixOf(int type, int number) {
    return QStringLiteral("%1%2")
        .arg(QLatin1Char(letters[type]))
        .arg(number, 2, 10, QLatin1Char('0'));
}

Expected<std::unique_ptr<Pc64File>, QString> Pc64File::fromBytes(QByteArray bytes, int type) {
    // The size test also lets list read header byte 0x19 without a check.
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(QByteArrayView(kSignature, 8))) {
        return unexpected(QStringLiteral("This is no PC64 file: it does not start with the "
                                         "26-byte header that begins \"C64File\""));
    }
    if (type < Seq || type > Rel) {
        return unexpected(QStringLiteral("A PC64 file holds a SEQ, PRG, USR or REL file"));
    }
    std::unique_ptr<Pc64File> file(new Pc64File(std::move(bytes), type));
    file->list();
    return file;
}

void Pc64File::list() {
    Entry entry;
    // The name ends at its first 0 byte; some tools pad it with $A0 as a disk does.
    entry.name = m_bytes.mid(8, 16);
    // The cut at the 0 byte comes first: zeros after the $A0 padding would otherwise stop the loop
    // below at once.
    if (const qsizetype zero = entry.name.indexOf('\0'); zero >= 0)
        entry.name.truncate(zero);
    while (entry.name.endsWith('\xa0'))
        entry.name.chop(1);
    entry.type = m_type;
    entry.size = m_bytes.size() - kHeaderBytes;
    if (m_type == Rel) {
        entry.recordLength = std::uint8_t(m_bytes[0x19]);
        if (entry.recordLength == 0) {
            entry.size = 0;
            entry.refusal = QStringLiteral("The PC64 file is damaged: its REL file has no "
                                           "record length");
        }
    }
    setEntries({entry});
}

Expected<QByteArray, QString> Pc64File::build(const QByteArray& name, int type,
                                              QByteArrayView data) {
    if (auto fits = commodoreNames::fileNameFits(
            name, '\0', QStringLiteral("it pads the name in a PC64 file's header"));
        !fits)
        return unexpected(fits.error());
    if (type != Seq && type != Prg && type != Usr)
        return unexpected(
            QStringLiteral("Only SEQ, PRG and USR files are written into a PC64 file"));
    QByteArray bytes(kSignature, 8);
    bytes.append(name);
    // A 5-byte name gets 13 zero bytes (26 - 8 - 5), which also leaves the record length at 0.
    bytes.append(kHeaderBytes - bytes.size(), '\0');
    bytes.append(data);
    return bytes;
}

Expected<void, QString> Pc64File::write(const QByteArray& name, int type, QByteArrayView data) {
    // A REL type passes here when m_type is Rel, but build then refuses it.
    if (type != m_type) {
        return unexpected(QStringLiteral("A PC64 file's type is the letter of its suffix: this one "
                                         "holds a %1 file")
                              .arg(QLatin1String(m_type == Seq   ? "SEQ"
                                                 : m_type == Prg ? "PRG"
                                                 : m_type == Usr ? "USR"
                                                                 : "REL")));
    }
    auto bytes = build(name, type, data);
    if (!bytes)
        return unexpected(bytes.error());
    // Reached only when build succeeded, so a refused write keeps the old file.
    m_bytes = std::move(*bytes);
    list();
    return {};
}

Expected<QByteArray, QString> Pc64File::readable(const Entry&) const {
    return m_bytes.mid(kHeaderBytes);
}
