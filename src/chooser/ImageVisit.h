#pragma once

#include "base/Expected.h"
#include "io/FileLayer.h"
#include "io/Location.h"

#include <QString>
#include <memory>

// The disk image or archive the chooser is in, read once per visit: entering it reads it, the file
// list shows what that read listed, and a file picked from the list is read from the same bytes by
// the entry as listed. A visit ends when the chooser is hidden; the next one reads afresh, so
// what a save wrote into the image shows. An image that changed on disk during the visit (a
// write from another window or program) is read again.
class ImageVisit {
public:
    explicit ImageVisit(FileLayer& files) : m_files(files) {}

    FileLayer& files() const { return m_files; }

    // Reads the image to enter it; the reason when its files cannot be listed.
    Expected<std::shared_ptr<const ImageListing>, QString> enter(const QString& image);
    // The image as this visit read it, read now when the visit has not read it yet; nothing
    // when it cannot be listed.
    std::shared_ptr<const ImageListing> listing(const QString& image);
    // The place of a name in the image as this visit listed it.
    Location place(const QString& image, const QString& name);
    void end() { m_listing.reset(); }

private:
    // Whether the image on disk is still the one this visit read.
    bool unchanged(const QString& image) const;
    FileLayer& m_files;
    std::shared_ptr<const ImageListing> m_listing;
    FileStatus m_read; // the image's status when this visit read it
};
