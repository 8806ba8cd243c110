/*
 * Keeps one read of a disk image or archive and answers lookups from it while the file's size and
 * modification time stay the same. Entering a place sets the current listing. The other lookups
 * reuse that listing or enter the place themselves.
 */
#include "chooser/ImageVisit.h"

#include "io/DocumentFiles.h"

Expected<std::shared_ptr<const ImageListing>, QString> ImageVisit::enter(const QString& place) {
    const auto inImage = imagePlaceOf(place, m_files);
    // A folder in the image this visit read is entered from it; the image itself, or another,
    // is read afresh.
    if (inImage && !inImage->folder.isEmpty() && m_image && m_image->image == inImage->image &&
        unchanged(inImage->image)) {
        auto listed = enterFolder(m_image, inImage->folder);
        if (listed)
            m_listing = *listed;
        return listed;
    }
    const QString image = inImage ? inImage->image : place;
    // Taken before the read, so a write that lands during it makes the next check differ and
    // forces another read.
    m_read = m_files.status(image);
    auto top = listImage(m_files, image);
    m_image = top ? *top : nullptr;
    // Cleared first, so a folder that cannot be entered leaves no listing, while the image stays
    // ready for its other folders.
    m_listing.reset();
    if (!top || !inImage || inImage->folder.isEmpty()) {
        m_listing = m_image;
        return top;
    }
    auto listed = enterFolder(m_image, inImage->folder);
    if (listed)
        m_listing = *listed;
    return listed;
}

std::shared_ptr<const ImageListing> ImageVisit::listing(const QString& place) {
    if (m_listing && m_listing->place() == place && unchanged(m_listing->image))
        return m_listing;
    auto listed = enter(place);
    return listed ? *listed : nullptr;
}

Location ImageVisit::place(const QString& holder, const QString& name) {
    if (const auto listed = listing(holder))
        return Location::inListing(listed, name);
    // An image that cannot be listed: the reader reads it and says why.
    if (const auto inImage = imagePlaceOf(holder, m_files))
        return Location::inImage(inImage->image, name, inImage->folder);
    return Location::inImage(holder, name);
}

bool ImageVisit::unchanged(const QString& image) const {
    // An image deleted meanwhile is no longer a file, so it counts as changed.
    const FileStatus now = m_files.status(image);
    return now.isFile() && now.size == m_read.size &&
           now.modifiedSeconds == m_read.modifiedSeconds &&
           now.modifiedNanoseconds == m_read.modifiedNanoseconds;
}
