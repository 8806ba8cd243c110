#include "disk/DriveGeometry.h"

namespace {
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

// Every size an image may have: its kind, its suffix and its tracks. The larger size of each
// pair carries one error byte per sector.
struct ImageSize {
    DiskKind kind;
    const char* suffix;
    qint64 bytes;
    int tracks;
};
constexpr ImageSize kImageSizes[] = {
    {DiskKind::D64, "d64", 174848, 35}, {DiskKind::D64, "d64", 175531, 35},
    {DiskKind::D64, "d64", 196608, 40}, {DiskKind::D64, "d64", 197376, 40},
    {DiskKind::D71, "d71", 349696, 70}, {DiskKind::D71, "d71", 351062, 70},
    {DiskKind::D81, "d81", 819200, 80}, {DiskKind::D81, "d81", 822400, 80},
    {DiskKind::D80, "d80", 533248, 77}, {DiskKind::D82, "d82", 1066496, 154},
};

bool isPet(DiskKind kind) {
    return kind == DiskKind::D80 || kind == DiskKind::D82;
}
} // namespace

std::optional<DriveGeometry> DriveGeometry::of(DiskKind kind, qint64 imageBytes) {
    for (const ImageSize& known : kImageSizes)
        if (known.kind == kind && known.bytes == imageBytes)
            return DriveGeometry(kind, known.tracks);
    return std::nullopt;
}

std::optional<DiskKind> DriveGeometry::kindOfSuffix(QStringView suffix) {
    for (const ImageSize& known : kImageSizes)
        if (suffix.compare(QLatin1String(known.suffix), Qt::CaseInsensitive) == 0)
            return known.kind;
    return std::nullopt;
}

QString DriveGeometry::nameOf(DiskKind kind) {
    for (const ImageSize& known : kImageSizes)
        if (known.kind == kind)
            return QString::fromLatin1(known.suffix).toUpper();
    return QString();
}

DriveGeometry::DriveGeometry(DiskKind kind, int tracks) : m_kind(kind), m_tracks(tracks) {
    qsizetype start = 0;
    m_trackStart.append(0); // track 0 does not exist
    for (int t = 1; t <= tracks; ++t) {
        m_trackStart.append(start);
        start += qsizetype(sectorsIn(t)) * kSectorBytes;
    }
}

int DriveGeometry::sectorsIn(int track) const {
    if (m_kind == DiskKind::D81)
        return 40;
    if (isPet(m_kind))
        return petZone(track > 77 ? track - 77 : track);
    return d64Zone(m_kind == DiskKind::D71 && track > 35 ? track - 35 : track);
}

bool DriveGeometry::valid(int track, int sector) const {
    return track >= 1 && track <= m_tracks && sector >= 0 && sector < sectorsIn(track);
}

int DriveGeometry::directoryTrack() const {
    return m_kind == DiskKind::D81 ? 40 : isPet(m_kind) ? 39 : 18;
}

int DriveGeometry::maxEntries() const {
    return m_kind == DiskKind::D81 ? 296 : isPet(m_kind) ? 224 : 144;
}

int DriveGeometry::fileInterleave() const {
    // The 1581 and the PET's drives put a file's sectors one after the other.
    return m_kind == DiskKind::D64 ? 10 : m_kind == DiskKind::D71 ? 6 : 1;
}

bool DriveGeometry::usableForFiles(int track) const {
    if (track == directoryTrack())
        return false;
    if (m_kind == DiskKind::D71 && track == 53)
        return false;
    // A 40-track D64 is written on its first 35 tracks only.
    return !(m_kind == DiskKind::D64 && track > 35);
}
