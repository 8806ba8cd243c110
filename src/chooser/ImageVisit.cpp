/*
 * Keeps the listing of one image and hands it out again while the path and the file's status stay
 * the same. enter() reads each time, listing() only when the kept listing does not fit, and
 * place() builds on listing().
 */
#include "chooser/ImageVisit.h"

#include "io/DocumentFiles.h"

Expected<std::shared_ptr<const ImageListing>, QString> ImageVisit::enter(const QString& image) {
    // The status comes before the read, so a write in between makes the next check fail and the
    // image is read again.
    m_read = m_files.status(image);
    auto listed = listImage(m_files, image);
    if (listed)
        m_listing = *listed;
    else
        m_listing.reset();
    return listed;
}

std::shared_ptr<const ImageListing> ImageVisit::listing(const QString& image) {
    if (m_listing && m_listing->image == image && unchanged(image))
        return m_listing;
    auto listed = enter(image);
    return listed ? *listed : nullptr;
}

Location ImageVisit::place(const QString& image, const QString& name) {
    if (const auto listed = listing(image))
        return Location::inListing(listed, name);
    // An image that cannot be listed: the reader reads it and says why.
    return Location::inImage(image, name);
}

bool ImageVisit::unchanged(const QString& image) const {
    const FileStatus now = m_files.status(image);
    return now.isFile() && now.size == m_read.size &&
           now.modifiedSeconds == m_read.modifiedSeconds &&
           now.modifiedNanoseconds == m_read.modifiedNanoseconds;
}
