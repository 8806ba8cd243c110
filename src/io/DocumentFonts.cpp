/*
 * Gathers the GEOS fonts whose ids a document's runs use, from disk images and from CVT files in
 * folders. fontIdsOf() supplies the ids, and findFonts() runs one FontSearch over the document's
 * own place and then over the extra one. Both kinds of place hand the GEOS files they read to
 * take(), which filters by id and fills the shared result. Problems become notes and the search
 * goes on, so one bad place or font does not lose the others.
 */
#include "io/DocumentFonts.h"

#include "disk/CvtFile.h"
#include "document/GeosFont.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "io/FolderScan.h"

#include <QFileInfo>

namespace {

// The most a font's CVT holds: 63 point sizes of at most a few blocks each, well below this.
constexpr qint64 kLargestFontFile = 1 << 20;

class FontSearch {
public:
    FontSearch(FileLayer& files, const std::set<int>& wanted) : m_files(files), m_wanted(wanted) {}

    // Every GEOS font entry of a disk image or an archive.
    void inImage(const QString& image) {
        auto listing = openImage(m_files, image);
        if (!listing) {
            note(image, listing.error());
            return;
        }
        // The reference stays good through the loop because the listing holds the container.
        const Container& container = *(*listing)->container;
        for (const Container::Entry& entry : container.entries()) {
            if (!(entry.flags & Container::Geos) || !entry.refusal.isEmpty())
                continue;
            auto file = container.readGeos(entry);
            if (file)
                take(*file, joinPath(image, entry.listedName));
        }
    }

    // Every CVT file of a folder that holds a GEOS font.
    void inFolder(const QString& folder) {
        auto scan = scanFolder(m_files, folder);
        if (!scan) {
            note(folder, scan.error());
            return;
        }
        for (const QString& name : scan->files) {
            if (!name.endsWith(QLatin1String(".cvt"), Qt::CaseInsensitive))
                continue;
            const QString path = joinPath(folder, name);
            // A file of exactly 1048576 bytes still passes; a larger one is skipped before its
            // bytes are read.
            if (m_files.status(path).size > kLargestFontFile)
                continue;
            auto bytes = readWholeFile(m_files, path, kLargestFontFile);
            if (!bytes || !cvt::isCvt(*bytes))
                continue;
            auto read = cvt::read(*bytes);
            if (read)
                take(read->file, path);
        }
    }

    // A place the user named: a disk image or an archive or a folder in one, else a folder.
    void inPlace(const QString& place) {
        const FileStatus status = m_files.status(place);
        if (status.isFolder())
            inFolder(place);
        else if (imagePlaceOf(place, m_files))
            inImage(place);
        else if (!status.exists())
            note(place, QStringLiteral("It does not exist"));
        else
            note(place, QStringLiteral("It is neither a folder nor a disk image"));
    }

    FoundFonts result;

private:
    void take(const GeosFile& file, const QString& where) {
        // The order matters: the id is taken from the info block only once the file is known to be
        // a font.
        if (!geosfont::isFont(file) || !m_wanted.count(file.infoWord(geosfont::kIdAt)))
            return;
        auto font = geosfont::read(file);
        if (!font) {
            note(where, font.error());
            return;
        }
        // Dropped parts are noted but the rest of the font is still added; this must come before
        // the move below empties it.
        for (const QString& dropped : font->dropped)
            note(where, dropped);
        result.book.add(std::move(*font));
    }

    void note(const QString& where, QString what) {
        // One final full stop goes, so "It is damaged." for a.d64 is noted as "a.d64: It is
        // damaged".
        if (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        result.notes << QStringLiteral("%1: %2").arg(where, what);
    }

    FileLayer& m_files;
    // Held by reference, so the caller's set must outlive the search.
    const std::set<int>& m_wanted;
};

void collect(const std::vector<Paragraph>& paragraphs, std::set<int>& ids) {
    for (const Paragraph& paragraph : paragraphs)
        for (const Run& run : paragraph.runs)
            if (run.picture < 0 && run.font != 0)
                ids.insert(run.font);
}

} // namespace

std::set<int> fontIdsOf(const Document& document) {
    std::set<int> ids;
    for (const Page& page : document.pages)
        collect(page.paragraphs, ids);
    collect(document.header, ids);
    collect(document.footer, ids);
    return ids;
}

FoundFonts findFonts(FileLayer& files, const Location& document, const QString& more,
                     const std::set<int>& wanted) {
    FontSearch search(files, wanted);
    // With no ids wanted, no place is read and no note is made.
    if (wanted.empty())
        return std::move(search.result);
    if (document.inDiskImage())
        search.inImage(document.imagePlace());
    else if (document.kind() == Location::Kind::File || document.isPc64File())
        search.inFolder(QFileInfo(document.path()).path());
    // Searched last, so that a font from the document's own place keeps its id.
    if (!more.isEmpty())
        search.inPlace(more);
    return std::move(search.result);
}
