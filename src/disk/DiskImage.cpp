#include "disk/DiskImage.h"

#include "convert/PetsciiRules.h"

#include <QSet>
#include <algorithm>

namespace {
constexpr int kSector = 256;

int d64Zone(int track) {
    if (track <= 17)
        return 21;
    if (track <= 24)
        return 19;
    if (track <= 30)
        return 18;
    return 17;
}

// The sectors of a track of an 8050's side; an 8250's second side repeats them.
int petZone(int track) {
    if (track <= 39)
        return 29;
    if (track <= 53)
        return 27;
    if (track <= 64)
        return 25;
    return 23;
}

// The tracks one BAM sector of a D80 or D82 can describe: 5 bytes each after its 6 first.
constexpr int kTracksPerPetBam = 50;

int popcount(const unsigned char* bits, int bytes) {
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        n += __builtin_popcount(bits[i]);
    return n;
}

const char* typeSuffix(int type) {
    switch (type) {
    case DiskImage::Seq:
        return "seq";
    case DiskImage::Prg:
        return "prg";
    case DiskImage::Usr:
        return "usr";
    case DiskImage::Rel:
        return "rel";
    default:
        return "del";
    }
}

QString damaged(const QString& what) {
    return QStringLiteral("The disk image is damaged: ") + what;
}
} // namespace

std::pair<QString, int> DiskImage::splitType(const QString& text) {
    const QString lower = text.toLower();
    for (int candidate : {Seq, Prg, Usr}) {
        const QString suffix = QLatin1Char('.') + QLatin1String(typeSuffix(candidate));
        if (lower.endsWith(suffix) && lower.size() > suffix.size())
            return {text.chopped(suffix.size()), candidate};
    }
    return {text, Seq};
}

namespace {
// Every size an image may have: its kind, its suffix and its tracks. The larger size of each
// pair carries one error byte per sector.
struct ImageSize {
    DiskImage::Kind kind;
    const char* suffix;
    qint64 bytes;
    int tracks;
};
constexpr ImageSize kImageSizes[] = {
    {DiskImage::Kind::D64, "d64", 174848, 35}, {DiskImage::Kind::D64, "d64", 175531, 35},
    {DiskImage::Kind::D64, "d64", 196608, 40}, {DiskImage::Kind::D64, "d64", 197376, 40},
    {DiskImage::Kind::D71, "d71", 349696, 70}, {DiskImage::Kind::D71, "d71", 351062, 70},
    {DiskImage::Kind::D81, "d81", 819200, 80}, {DiskImage::Kind::D81, "d81", 822400, 80},
    {DiskImage::Kind::D80, "d80", 533248, 77}, {DiskImage::Kind::D82, "d82", 1066496, 154},
};

// A kind as messages name it: its suffix in capitals.
QString kindName(DiskImage::Kind kind) {
    for (const ImageSize& known : kImageSizes)
        if (known.kind == kind)
            return QString::fromLatin1(known.suffix).toUpper();
    return QString();
}
} // namespace

std::optional<DiskImage::Kind> DiskImage::kindOf(const QString& path, qint64 size) {
    const auto named = kindOfName(path);
    if (!named)
        return std::nullopt;
    for (const ImageSize& known : kImageSizes)
        if (known.kind == *named && known.bytes == size)
            return known.kind;
    return std::nullopt;
}

std::optional<DiskImage::Kind> DiskImage::kindOfName(const QString& path) {
    // Asked of every name in a folder: no allocation, only the text after the last dot.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return std::nullopt;
    const QStringView suffix = QStringView(path).mid(dot + 1);
    for (const ImageSize& known : kImageSizes)
        if (suffix.compare(QLatin1String(known.suffix), Qt::CaseInsensitive) == 0)
            return known.kind;
    return std::nullopt;
}

Expected<DiskImage, QString> DiskImage::fromBytes(QByteArray bytes, Kind kind) {
    for (const ImageSize& known : kImageSizes)
        if (known.kind == kind && known.bytes == bytes.size())
            return DiskImage(std::move(bytes), kind, known.tracks);
    return unexpected(sizeFault(kind, bytes.size()));
}

QString DiskImage::sizeFault(Kind kind, qint64 size) {
    return QStringLiteral("It is not a disk image: no %1 has %2 bytes")
        .arg(kindName(kind))
        .arg(size);
}

DiskImage::DiskImage(QByteArray bytes, Kind kind, int tracks)
    : m_bytes(std::move(bytes)), m_kind(kind), m_tracks(tracks) {
    qsizetype start = 0;
    m_trackStart.append(0); // track 0 does not exist
    for (int t = 1; t <= tracks; ++t) {
        m_trackStart.append(start);
        start += qsizetype(sectorsIn(t)) * kSector;
    }
    if (isPet())
        findPetBam();
    if (kind == Kind::D64 && tracks == 40) {
        // Two common layouts keep tracks 36-40 in the BAM; the one whose counts agree with
        // their bitmaps is the one this image uses.
        for (int at : {0xC0, 0xAC}) {
            const unsigned char* bam = sector(18, 0) + at;
            bool agrees = false;
            for (int i = 0; i < 5; ++i) {
                const int count = bam[4 * i];
                if (count > 17 || count != popcount(bam + 4 * i + 1, 3)) {
                    agrees = false;
                    break;
                }
                agrees = agrees || count > 0;
            }
            if (agrees) {
                m_extendedBam = at;
                break;
            }
        }
    }
}

void DiskImage::findPetBam() {
    // The header links to the first BAM sector. Each covers the tracks from its byte 4 to
    // before its byte 5, the next one going on where it stops, up to the disk's last track. The
    // last one's link is not followed: some disks point it at the directory.
    QSet<int> seen{directoryTrack() * 256};
    const unsigned char* header = sector(directoryTrack(), 0);
    int t = header[0], s = header[1];
    for (int next = 1; next <= m_tracks;) {
        if (t == 0) {
            m_bamFault =
                next == 1
                    ? damaged(QStringLiteral("the disk header links to no BAM"))
                    : damaged(QStringLiteral("the BAM covers tracks 1 to %1 only").arg(next - 1));
            break;
        }
        if (!valid(t, s)) {
            m_bamFault = damaged(QStringLiteral("the BAM leaves the disk"));
            break;
        }
        if (seen.contains(t * 256 + s)) {
            m_bamFault = damaged(QStringLiteral("the BAM loops"));
            break;
        }
        seen.insert(t * 256 + s);
        const unsigned char* bam = sector(t, s);
        const int first = bam[4], end = bam[5];
        const QString covers = QStringLiteral("the BAM sector at track %1 sector %2 covers tracks "
                                              "%3 to %4")
                                   .arg(t)
                                   .arg(s)
                                   .arg(first)
                                   .arg(end - 1);
        if (first != next || end <= first) {
            m_bamFault = damaged(covers + QStringLiteral(", where track %1 comes next").arg(next));
            break;
        }
        if (end > m_tracks + 1) {
            m_bamFault =
                damaged(covers + QStringLiteral(", past the disk's last track %1").arg(m_tracks));
            break;
        }
        if (end - first > kTracksPerPetBam) {
            m_bamFault = damaged(covers + QStringLiteral(", more than a sector holds"));
            break;
        }
        m_petBam.append({t, s, first});
        next = end;
        t = bam[0];
        s = bam[1];
    }
    if (!m_bamFault.isEmpty())
        m_petBam.clear();
}

int DiskImage::sectorsIn(int track) const {
    if (m_kind == Kind::D81)
        return 40;
    if (isPet())
        return petZone(track > 77 ? track - 77 : track);
    return d64Zone(m_kind == Kind::D71 && track > 35 ? track - 35 : track);
}

bool DiskImage::valid(int track, int sector) const {
    return track >= 1 && track <= m_tracks && sector >= 0 && sector < sectorsIn(track);
}

qsizetype DiskImage::offsetOf(int track, int sector) const {
    return m_trackStart[track] + qsizetype(sector) * kSector;
}

const unsigned char* DiskImage::sector(int track, int sector) const {
    return reinterpret_cast<const unsigned char*>(m_bytes.constData()) + offsetOf(track, sector);
}

unsigned char* DiskImage::sector(int track, int sector) {
    return reinterpret_cast<unsigned char*>(m_bytes.data()) + offsetOf(track, sector);
}

bool DiskImage::bamOf(int track, unsigned char** count, unsigned char** bitmap) const {
    auto* self = const_cast<DiskImage*>(this);
    if (isPet()) {
        for (qsizetype i = m_petBam.size() - 1; i >= 0; --i) {
            const BamSector& b = m_petBam[i];
            if (track >= b.firstTrack) {
                unsigned char* bam =
                    self->sector(b.track, b.sector) + 6 + 5 * (track - b.firstTrack);
                *count = bam;
                *bitmap = bam + 1;
                return true;
            }
        }
        return false;
    }
    if (m_kind == Kind::D81) {
        unsigned char* bam = self->sector(40, track <= 40 ? 1 : 2) + 0x10 + 6 * ((track - 1) % 40);
        *count = bam;
        *bitmap = bam + 1;
        return true;
    }
    if (track <= 35) {
        unsigned char* bam = self->sector(18, 0) + 4 + 4 * (track - 1);
        *count = bam;
        *bitmap = bam + 1;
        return true;
    }
    if (m_kind == Kind::D71) {
        *count = self->sector(18, 0) + 0xDD + (track - 36);
        *bitmap = self->sector(53, 0) + 3 * (track - 36);
        return true;
    }
    if (m_extendedBam == 0)
        return false;
    unsigned char* bam = self->sector(18, 0) + m_extendedBam + 4 * (track - 36);
    *count = bam;
    *bitmap = bam + 1;
    return true;
}

bool DiskImage::isFree(int track, int sector) const {
    unsigned char *count = nullptr, *bitmap = nullptr;
    if (!bamOf(track, &count, &bitmap))
        return false;
    return bitmap[sector / 8] & (1 << (sector % 8));
}

void DiskImage::setFree(int track, int sector, bool free) {
    unsigned char *count = nullptr, *bitmap = nullptr;
    if (!bamOf(track, &count, &bitmap))
        return;
    const unsigned char bit = static_cast<unsigned char>(1 << (sector % 8));
    const bool was = bitmap[sector / 8] & bit;
    if (was == free)
        return;
    if (free) {
        bitmap[sector / 8] |= bit;
        ++*count;
    } else {
        bitmap[sector / 8] &= static_cast<unsigned char>(~bit);
        --*count;
    }
}

bool DiskImage::usableForFiles(int track) const {
    if (track == directoryTrack())
        return false;
    if (m_kind == Kind::D71 && track == 53)
        return false;
    // A 40-track D64 is written on its first 35 tracks only.
    return !(m_kind == Kind::D64 && track > 35);
}

int DiskImage::freeInBitmap(int track) const {
    int free = 0;
    for (int s = 0; s < sectorsIn(track); ++s)
        free += isFree(track, s);
    return free;
}

bool DiskImage::hasStoredCount(int track) const {
    unsigned char *count = nullptr, *bitmap = nullptr;
    if (!bamOf(track, &count, &bitmap))
        return false;
    if (m_kind != Kind::D71 || track <= 35)
        return true;
    // Some tools leave the second side's counts all zero and keep only its bitmaps.
    const unsigned char* counts = sector(18, 0) + 0xDD;
    return std::any_of(counts, counts + 35, [](unsigned char c) { return c != 0; });
}

int DiskImage::freeBlocks() const {
    int free = 0;
    for (int t = 1; t <= m_tracks; ++t)
        if (usableForFiles(t))
            free += freeInBitmap(t);
    return free;
}

int DiskImage::storedFreeBlocks() const {
    int free = 0;
    for (int t = 1; t <= m_tracks; ++t) {
        unsigned char *count = nullptr, *bitmap = nullptr;
        if (!usableForFiles(t) || !bamOf(t, &count, &bitmap))
            continue;
        free += *count;
    }
    return free;
}

std::optional<std::pair<int, int>> DiskImage::allocate(int nearTrack, int afterSector,
                                                       int interleave,
                                                       const QHash<int, QString>& used) {
    // Tracks by their distance from the directory, the lower first, as the drive spreads
    // files out from the middle of the disk; the current track first of all.
    QList<int> order;
    if (nearTrack > 0 && usableForFiles(nearTrack))
        order.append(nearTrack);
    for (int d = 1; d < m_tracks; ++d)
        for (int t : {directoryTrack() - d, directoryTrack() + d})
            if (t >= 1 && t <= m_tracks && usableForFiles(t) && t != nearTrack)
                order.append(t);
    for (int t : order) {
        const int n = sectorsIn(t);
        const int first = t == nearTrack ? (afterSector + interleave) % n : 0;
        for (int i = 0; i < n; ++i) {
            const int s = (first + i) % n;
            if (isFree(t, s) && !used.contains(t * 256 + s)) {
                setFree(t, s, false);
                return std::make_pair(t, s);
            }
        }
    }
    return std::nullopt;
}

Expected<DiskImage::Chain, QString> DiskImage::walk(int track, int sector,
                                                    const QString& subject) const {
    // Every chain ends in a sector whose link track is 0; on the way it must stay on the disk
    // and never come back to a sector it has passed.
    Chain chain;
    QSet<int> seen;
    for (int t = track, s = sector; t != 0;) {
        if (!valid(t, s))
            return unexpected(damaged(subject + QStringLiteral(" leaves the disk")));
        if (seen.contains(t * 256 + s))
            return unexpected(damaged(subject + QStringLiteral(" loops")));
        seen.insert(t * 256 + s);
        chain.append({t, s});
        const unsigned char* data = this->sector(t, s);
        t = data[0];
        s = data[1];
    }
    return chain;
}

Expected<DiskImage::Chain, QString> DiskImage::directoryChain() const {
    return walk(directoryTrack(), firstDirectorySector(), QStringLiteral("the directory"));
}

Expected<DiskImage::Chain, QString> DiskImage::chainOf(const Entry& entry) const {
    if (entry.track == 0)
        return Chain(); // an empty file with no sector
    auto chain = walk(entry.track, entry.sector,
                      QStringLiteral("the chain of \"%1\"").arg(entry.listedName));
    if (!chain)
        return chain;
    // The last sector says how many of its bytes are used, from its index 2 on.
    const auto [lastT, lastS] = chain->last();
    if (sector(lastT, lastS)[1] < 1)
        return unexpected(damaged(
            QStringLiteral("the last sector of \"%1\" is malformed").arg(entry.listedName)));
    if (chain->size() != entry.blocks)
        return unexpected(
            damaged(QStringLiteral("\"%1\" has %2 blocks in its chain, %3 in the directory")
                        .arg(entry.listedName)
                        .arg(chain->size())
                        .arg(entry.blocks)));
    return chain;
}
QString DiskImage::listedNameOf(const QByteArray& name, int type) {
    // Each PETSCII byte by the "<<<" rule; what that gives no printable character for, and the
    // path separators, are written {$xx} with the original byte, so that the name stays one path
    // part and says which byte it holds.
    QString listed;
    for (const char c : name) {
        const std::uint8_t code = FromSEQCode(static_cast<std::uint8_t>(c));
        if (code < 32 || code >= 127 || code == '/' || code == '\\' || code == '{')
            listed += QStringLiteral("{$%1}").arg(std::uint8_t(c), 2, 16, QLatin1Char('0'));
        else
            listed += QLatin1Char(char(code));
    }
    return listed + QLatin1Char('.') + QLatin1String(typeSuffix(type));
}

Expected<std::pair<QByteArray, int>, QString> DiskImage::nameAndTypeOf(const QString& text,
                                                                       const QString& holder) {
    const auto [base, type] = splitType(text);
    QByteArray name;
    const QList<uint> characters = base.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const uint c = characters[i];
        if (c == '{') {
            // {$xx}: the byte xx, in either case, as the listing writes it.
            const QString code = base.mid(i, 5);
            bool hex =
                code.size() == 5 && code[1] == QLatin1Char('$') && code[4] == QLatin1Char('}');
            const int byte = hex ? code.mid(2, 2).toInt(&hex, 16) : 0;
            if (!hex)
                return unexpected(QStringLiteral("In a name in %1, { starts a byte written as "
                                                 "{$xx}, such as {$a0}")
                                      .arg(holder));
            name.append(char(byte));
            i += 4;
        } else if (c == '/' || c == '\\') {
            return unexpected(QStringLiteral("In a name in %1, %2 is written as {$%3}")
                                  .arg(holder, QChar(c))
                                  .arg(ToSEQCode(std::uint8_t(c)), 2, 16, QLatin1Char('0')));
        } else if (c >= 32 && c < 127) {
            name.append(char(ToSEQCode(std::uint8_t(c))));
        } else {
            const QString shown =
                QChar::isPrint(c)
                    ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)
                    : QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
            return unexpected(QStringLiteral("%1 has no PETSCII code").arg(shown));
        }
    }
    if (const auto fits = nameFits(name, holder); !fits)
        return unexpected(fits.error());
    return std::make_pair(name, type);
}

QString DiskImage::uniqueListedName(const QString& base, QSet<QString>& taken) {
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    QString listed = base;
    for (int n = 2; taken.contains(listed.toLower()); ++n)
        listed = base.left(dot) + QStringLiteral("~%1").arg(n) + base.mid(dot);
    taken.insert(listed.toLower());
    return listed;
}

Expected<QList<DiskImage::Entry>, QString> DiskImage::files() const {
    const auto chain = directoryChain();
    if (!chain)
        return unexpected(chain.error());
    QList<Entry> entries;
    QSet<QString> taken;
    for (const auto& [t, s] : *chain) {
        const unsigned char* data = sector(t, s);
        for (int slot = 0; slot < 8; ++slot) {
            const unsigned char* e = data + 32 * slot;
            const int type = e[2] & 0x07;
            if (!(e[2] & 0x80) || type < Seq || type > Rel)
                continue;
            Entry entry;
            int length = 16;
            while (length > 0 && e[5 + length - 1] == 0xA0)
                --length;
            entry.name = QByteArray(reinterpret_cast<const char*>(e + 5), length);
            entry.type = type;
            entry.track = e[3];
            entry.sector = e[4];
            entry.blocks = e[30] | (e[31] << 8);
            entry.directoryTrack = t;
            entry.directorySector = s;
            entry.slot = slot;
            entry.listedName = uniqueListedName(listedNameOf(entry.name, type), taken);
            entries.append(entry);
        }
    }
    return entries;
}

QString DiskImage::listedFormOf(const QString& asked) {
    const QString lower = asked.toLower();
    return splitType(lower).first == lower ? lower + QLatin1String(".seq") : lower;
}

bool DiskImage::namesListed(const QString& asked, const QString& listed) {
    return listed.compare(asked, Qt::CaseInsensitive) == 0 ||
           listed.compare(listedFormOf(asked), Qt::CaseInsensitive) == 0;
}

Expected<DiskImage::Entry, QString> DiskImage::find(const QString& listedName) const {
    const auto all = files();
    if (!all)
        return unexpected(all.error());
    if (const Entry* entry = entryNamed(listedName, *all))
        return *entry;
    return unexpected(QStringLiteral("No such file in the disk image"));
}

Expected<QByteArray, QString> DiskImage::read(const Entry& entry) const {
    const auto chain = chainOf(entry);
    if (!chain)
        return unexpected(chain.error());
    QByteArray data;
    for (const auto& [t, s] : *chain) {
        const unsigned char* bytes = sector(t, s);
        const int used = bytes[0] == 0 ? bytes[1] - 1 : 254;
        data.append(reinterpret_cast<const char*>(bytes + 2), used);
    }
    return data;
}

Expected<QHash<int, QString>, QString> DiskImage::usedSectors() const {
    QHash<int, QString> used;
    // Notes the sector as the owner's; the reason when something else has it already.
    QString shared;
    auto take = [&](int t, int s, const QString& owner) {
        const auto it = used.constFind(t * 256 + s);
        if (it != used.constEnd()) {
            shared = damaged(
                QStringLiteral("%1 and %2 share track %3 sector %4").arg(*it, owner).arg(t).arg(s));
            return false;
        }
        used.insert(t * 256 + s, owner);
        return true;
    };
    const QString bam = QStringLiteral("the BAM");
    if (isPet()) {
        if (!m_bamFault.isEmpty())
            return unexpected(m_bamFault);
        if (!take(directoryTrack(), 0, QStringLiteral("the disk header")))
            return unexpected(shared);
        for (const BamSector& b : m_petBam)
            if (!take(b.track, b.sector, bam))
                return unexpected(shared);
    } else if (m_kind == Kind::D81) {
        if (!take(40, 0, QStringLiteral("the disk header")) || !take(40, 1, bam) ||
            !take(40, 2, bam))
            return unexpected(shared);
    } else if (!take(18, 0, bam) || (m_kind == Kind::D71 && !take(53, 0, bam))) {
        return unexpected(shared);
    }
    const auto directory = directoryChain();
    if (!directory)
        return unexpected(directory.error());
    for (const auto& [t, s] : *directory)
        if (!take(t, s, QStringLiteral("the directory")))
            return unexpected(shared);
    const auto all = files();
    if (!all)
        return unexpected(all.error());
    for (const Entry& entry : *all) {
        const auto chain = chainOf(entry);
        if (!chain)
            return unexpected(chain.error());
        for (const auto& [t, s] : *chain)
            if (!take(t, s, QLatin1Char('"') + entry.listedName + QLatin1Char('"')))
                return unexpected(shared);
    }
    return used;
}

Expected<void, QString> DiskImage::check() const {
    if (const auto used = checkedUse(); !used)
        return unexpected(used.error());
    return {};
}

Expected<QHash<int, QString>, QString> DiskImage::checkedUse() const {
    const auto chain = directoryChain();
    if (!chain)
        return unexpected(chain.error());
    if (chain->size() * 8 > maxEntries() + 8)
        return unexpected(damaged(QStringLiteral("the directory is longer than the disk allows")));
    const auto used = usedSectors();
    if (!used)
        return unexpected(used.error());
    // In sector order, so that the first lie found is the same on every run.
    QList<int> keys = used->keys();
    std::sort(keys.begin(), keys.end());
    for (int key : keys) {
        if (isFree(key / 256, key % 256))
            return unexpected(
                damaged(QStringLiteral("the BAM marks track %1 sector %2 free, but %3 uses it")
                            .arg(key / 256)
                            .arg(key % 256)
                            .arg(used->value(key))));
    }
    // A count above its bitmap's is only lowered by a write; one below it would hand out
    // sectors the count says are taken.
    for (int t = 1; t <= m_tracks; ++t) {
        unsigned char *count = nullptr, *bitmap = nullptr;
        if (!(usableForFiles(t) || t == directoryTrack()) || !hasStoredCount(t) ||
            !bamOf(t, &count, &bitmap))
            continue;
        if (*count > sectorsIn(t))
            return unexpected(damaged(QStringLiteral("track %1 counts %2 free sectors, but has %3")
                                          .arg(t)
                                          .arg(*count)
                                          .arg(sectorsIn(t))));
        if (*count < freeInBitmap(t))
            return unexpected(damaged(
                QStringLiteral("track %1 counts %2 free sectors, but its bitmap marks %3 free")
                    .arg(t)
                    .arg(*count)
                    .arg(freeInBitmap(t))));
    }
    return used;
}

void DiskImage::countFromBitmaps() {
    for (int t = 1; t <= m_tracks; ++t) {
        unsigned char *count = nullptr, *bitmap = nullptr;
        if (bamOf(t, &count, &bitmap))
            *count = static_cast<unsigned char>(freeInBitmap(t));
    }
}

Expected<void, QString> DiskImage::bamAgrees() const {
    for (int t = 1; t <= m_tracks; ++t) {
        unsigned char *count = nullptr, *bitmap = nullptr;
        if (hasStoredCount(t) && bamOf(t, &count, &bitmap) && *count != freeInBitmap(t))
            return unexpected(QStringLiteral("track %1 counts %2 free, its map %3")
                                  .arg(t)
                                  .arg(*count)
                                  .arg(freeInBitmap(t)));
    }
    const auto used = usedSectors();
    if (!used)
        return unexpected(used.error());
    for (auto it = used->cbegin(); it != used->cend(); ++it) {
        if (isFree(it.key() / 256, it.key() % 256))
            return unexpected(QStringLiteral("track %1 sector %2 is in use but marked free")
                                  .arg(it.key() / 256)
                                  .arg(it.key() % 256));
    }
    return {};
}

Expected<void, QString> DiskImage::write(const QByteArray& name, int type, QByteArrayView data) {
    // A directory that cannot be listed replaces nothing; the write itself then says why.
    std::optional<Entry> replaced;
    if (const auto all = files()) {
        for (const Entry& entry : *all)
            if (entry.name == name && entry.type == type) {
                replaced = entry;
                break;
            }
    }
    return writeAt(name, type, data, replaced);
}

Expected<void, QString> DiskImage::write(const QString& listedName, QByteArrayView data) {
    // The entry a read of this name would read is the one replaced, whatever bytes its name
    // holds ($A0 inside, codes that list alike); a REL file is never replaced by a plain one.
    if (const auto all = files()) {
        if (const Entry* entry = entryNamed(listedName, *all); entry && entry->type != Rel)
            return writeAt(entry->name, entry->type, data, *entry);
    }
    const auto named = nameAndTypeOf(listedName);
    if (!named)
        return unexpected(named.error());
    return write(named->first, named->second, data);
}

Expected<void, QString> DiskImage::nameFits(const QByteArray& name, const QString& holder) {
    if (name.size() > 16)
        return unexpected(QStringLiteral("A name in %1 has at most 16 characters").arg(holder));
    if (name.isEmpty())
        return unexpected(QStringLiteral("A file in %1 needs a name").arg(holder));
    // The padding would swallow it: the name would read back shorter and no longer name the file.
    if (name.endsWith('\xa0'))
        return unexpected(
            QStringLiteral("A name in %1 cannot end in the code 160, its padding").arg(holder));
    return {};
}

Expected<void, QString> DiskImage::writeAt(const QByteArray& name, int type, QByteArrayView data,
                                           const std::optional<Entry>& replaced) {
    if (auto fits = nameFits(name); !fits)
        return fits;
    // A disk that passes the check has every chain whole and no sector shared.
    auto checked = checkedUse();
    if (!checked)
        return unexpected(checked.error());
    auto used = std::move(*checked);
    const QByteArray before = m_bytes;
    countFromBitmaps();
    auto undo = [&](const QString& why) -> Expected<void, QString> {
        m_bytes = before;
        return unexpected(why);
    };

    // A replaced file's sectors go back to the free map and its slot is reused.
    int slotTrack = 0, slotSector = 0, slot = -1;
    if (replaced) {
        const auto old = chainOf(*replaced);
        for (const auto& [t, s] : *old) {
            setFree(t, s, true);
            used.remove(t * 256 + s);
        }
        slotTrack = replaced->directoryTrack;
        slotSector = replaced->directorySector;
        slot = replaced->slot;
    }
    const Chain chain = *directoryChain();
    if (slot < 0) {
        for (const auto& [t, s] : chain) {
            for (int i = 0; i < 8 && slot < 0; ++i)
                if (sector(t, s)[32 * i + 2] == 0) {
                    slotTrack = t;
                    slotSector = s;
                    slot = i;
                }
            if (slot >= 0)
                break;
        }
    }
    if (slot < 0) {
        if (chain.size() * 8 >= maxEntries())
            return undo(QStringLiteral("The disk image's directory is full"));
        // A new directory sector on the directory track, linked after the last. A D80's or
        // D82's directory goes three sectors on, as the 8050 chains its own.
        const int dir = directoryTrack();
        const int interleave = m_kind == Kind::D81 ? 1 : 3;
        const auto [lastT, lastS] = chain.last();
        int found = -1;
        for (int i = 1; i <= sectorsIn(dir) && found < 0; ++i) {
            const int s = (lastS + interleave * i) % sectorsIn(dir);
            if (!used.contains(dir * 256 + s) && isFree(dir, s))
                found = s;
        }
        if (found < 0)
            return undo(QStringLiteral("The disk image's directory is full"));
        setFree(dir, found, false);
        used.insert(dir * 256 + found, QStringLiteral("the directory"));
        unsigned char* fresh = sector(dir, found);
        std::fill(fresh, fresh + kSector, 0);
        fresh[1] = 0xFF;
        sector(lastT, lastS)[0] = static_cast<unsigned char>(dir);
        sector(lastT, lastS)[1] = static_cast<unsigned char>(found);
        slotTrack = dir;
        slotSector = found;
        slot = 0;
    }

    // The chain of data sectors, 254 bytes each, the last one saying how much of it is used;
    // the 1581 and the PET's drives put a file's sectors one after the other.
    const int interleave = m_kind == Kind::D64 ? 10 : m_kind == Kind::D71 ? 6 : 1;
    QList<std::pair<int, int>> sectors;
    const qsizetype blocks = data.isEmpty() ? 1 : (data.size() + 253) / 254;
    int t = 0, s = 0;
    for (qsizetype i = 0; i < blocks; ++i) {
        const auto next = allocate(t, s, interleave, used);
        if (!next)
            return undo(QStringLiteral("No space left in the disk image"));
        std::tie(t, s) = *next;
        sectors.append(*next);
    }
    for (qsizetype i = 0; i < sectors.size(); ++i) {
        unsigned char* out = sector(sectors[i].first, sectors[i].second);
        std::fill(out, out + kSector, 0);
        const qsizetype from = i * 254;
        const qsizetype length = std::min<qsizetype>(254, data.size() - from);
        if (length > 0)
            std::copy(data.data() + from, data.data() + from + length, out + 2);
        if (i + 1 < sectors.size()) {
            out[0] = static_cast<unsigned char>(sectors[i + 1].first);
            out[1] = static_cast<unsigned char>(sectors[i + 1].second);
        } else {
            out[0] = 0;
            out[1] = static_cast<unsigned char>(std::max<qsizetype>(length, 0) + 1);
        }
    }

    unsigned char* e = sector(slotTrack, slotSector) + 32 * slot;
    std::fill(e + 2, e + 32, 0);
    e[2] = static_cast<unsigned char>(0x80 | type);
    e[3] = static_cast<unsigned char>(sectors.first().first);
    e[4] = static_cast<unsigned char>(sectors.first().second);
    for (int i = 0; i < 16; ++i)
        e[5 + i] = i < name.size() ? static_cast<unsigned char>(name[i]) : 0xA0;
    e[30] = static_cast<unsigned char>(sectors.size() & 0xFF);
    e[31] = static_cast<unsigned char>(sectors.size() >> 8);
    return {};
}
