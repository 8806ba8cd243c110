#pragma once

#include "base/Expected.h"
#include "io/FileLayer.h"
#include "io/Location.h"

#include <QString>
#include <memory>

// The disk image or archive the chooser is in, read once per visit: entering it reads it, the file
// list shows what that read listed, and a file picked from the list is read from the same bytes by
// the entry as listed. A folder in an image (a CMD disk's partition, a subdirectory) is entered
// from the image as the visit read it. A visit ends when the chooser is hidden; the next one
// reads afresh, so what a save wrote into the image shows. An image that changed on disk during
// the visit (a write from another window or program) is read again.
class ImageVisit {
public:
    explicit ImageVisit(FileLayer& files) : m_files(files) {}

    FileLayer& files() const { return m_files; }

    // Reads the image to enter it, or enters a folder in it; the reason when its files cannot
    // be listed or the folder is not there.
    Expected<std::shared_ptr<const ImageListing>, QString> enter(const QString& place);
    // The image or the folder in it as this visit read it, read now when the visit has not read
    // it yet; nothing when it cannot be listed.
    std::shared_ptr<const ImageListing> listing(const QString& place);
    // The place of a name in the image or folder as this visit listed it.
    Location place(const QString& holder, const QString& name);
    void end() {
        m_listing.reset();
        m_image.reset();
    }

private:
    // Whether the image on disk is still the one this visit read.
    bool unchanged(const QString& image) const;
    FileLayer& m_files;
    std::shared_ptr<const ImageListing> m_image;   // the image as read, for its folders
    std::shared_ptr<const ImageListing> m_listing; // what was entered last: it or a folder in it
    FileStatus m_read;                             // the image's status when this visit read it
};
