#pragma once

#include "base/Expected.h"
#include "commandline/OutputSink.h"
#include "io/DocumentImport.h"
#include "io/FileRefusal.h"
#include "io/Location.h"
#include "io/RawFiles.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FileLayer;
class SaveBatch;
struct CommandRequest;

// The one way in and out for every command. Each path's place is made once and each input's
// file is known once; a disk image or an archive that inputs name is read once for all of them;
// an input is read in blocks, whole, or as a document, through the file layer's document
// reading that the windows use; an output is checked against the inputs by the file it is (the
// same path, a hard link, a symbolic link, the same entry of an image by any of its names), is
// named under -d by one rule, and is kept off a file an earlier output of the run lands on. The
// door keeps the run's refusals too, each said as it comes.
class CommandDoor {
public:
    CommandDoor(const CommandRequest& request, FileLayer& files);
    ~CommandDoor();
    CommandDoor(const CommandDoor&) = delete;
    CommandDoor& operator=(const CommandDoor&) = delete;

    const CommandRequest& request() const { return m_request; }
    FileLayer& files() { return m_files; }

    // Whether the run may go on: not when a standard stream the command needs was closed, or
    // standard output is appended onto an input. Checked before anything is read or written;
    // what stops it is said.
    [[nodiscard]] bool opens(const ClosedStreams& closed);

    // The FILEs, or "-" alone when none was given.
    QStringList inputs() const;
    // The file the command writes when it writes one: --png's picture, else -o's.
    const QString& output() const;
    // "standard input" for "-".
    static QString shownPath(const QString& path);
    static bool isStandardOutput(const QString& output);

    // A path's place. It is made afresh on each ask, which costs no system call (an image's
    // status is asked once for all the paths into it), so that a run keeps nothing for each of
    // its files; the one asked for last is kept for the next ask.
    Location placeOf(const QString& path);

    // An input in blocks as it comes, each given to `take` (false stops the reading: the taker
    // failed and says so itself); what came before a failure has been taken.
    using Take = std::function<bool(QByteArray&)>;
    [[nodiscard]] Expected<void, FileRefusal> stream(const QString& input, const Take& take);
    // An input whole, up to the most this program reads of a document.
    [[nodiscard]] Expected<QByteArray, FileRefusal> whole(const QString& input);
    // An input as a document, as the windows' import reads its place.
    [[nodiscard]] Expected<DocumentSource, FileRefusal> document(const QString& input);

    // Another file an input is read from (the other parts of a set read whole), which no output
    // may be either.
    void readsAlso(const QString& path);
    // Whether an output may be written: not when it is one of the inputs, which it would lose.
    [[nodiscard]] Expected<void, FileRefusal> mayWrite(const QString& output);
    // The output of an input under -d: the folder's path and the input's name, its suffix
    // replaced by `suffix` (kept when that is empty).
    QString outputInFolder(const QString& input, const QString& suffix);
    // Whether the output of the FILE at that place among them, as outputInFolder() named it,
    // lands on no file an earlier output of the run landed on (the same file by another path,
    // or a name the folder's file system takes as the same); once written, landed() records it
    // for the outputs after it.
    [[nodiscard]] Expected<void, FileRefusal> freeToLand(qsizetype input, const QString& output);
    void landed(qsizetype input, const QString& output);
    // Where an output goes: a file through the safe save (into the batch, when one is given), a
    // pipe or device straight, a file in an image (what the image says of itself, a disk's
    // tracks it does not write on, said once a run), or standard output.
    std::unique_ptr<OutputSink> outputTo(const QString& path, SaveBatch* batch = nullptr);

    // The run's refusals and warnings, each said at once.
    void fail(const FileRefusal& refusal);
    // Says the refusal, if there is one; whether there was none.
    bool failIf(const std::optional<FileRefusal>& refusal);
    template <typename T> bool failIf(const Expected<T, FileRefusal>& step) {
        if (!step)
            fail(step.error());
        return step.ok();
    }
    // "PATH: warning: WHAT", the input still done; a final full stop is left off.
    void warn(const QString& path, QString warning);
    bool failed() const { return m_failed; }
    // The exit status so far: 1 once anything failed.
    int status() const { return m_failed ? 1 : 0; }

private:
    // The file on disk a path stands for (the image, for a path into one or into a folder of
    // one); for standard input the file it was opened on, when that is a regular file.
    struct DiskFile {
        QString shown;
        FileIdentity identity;
        QString image; // the image's path, for a path into one
    };
    std::optional<DiskFile> inputFileOf(const QString& input);
    std::optional<DiskFile> diskFileOf(const QString& path, const Location& where);
    // A file the inputs are read from, kept for the check of every output: one an input names
    // or one read beside them (the other parts of a set), or an image inputs name entries of
    // (once for all of them, whatever folders of it they are in).
    struct InputFile {
        unsigned long long device = 0, node = 0; // its identity
        int input = -1;                          // the first input that reads it, if one does
        bool image = false;                      // its entries are read
        bool operator==(const FileIdentity& identity) const {
            return device == identity.device && node == identity.node;
        }
        // In the order of their identity, which one search finds them by.
        bool operator<(const InputFile& other) const {
            return std::pair(device, node) < std::pair(other.device, other.node);
        }
    };
    // The input files of that identity.
    std::pair<std::vector<InputFile>::const_iterator, std::vector<InputFile>::const_iterator>
    inputFilesOf(const FileIdentity& identity) const;
    // The entries inputs read from an image, made when an output is first checked against
    // them, folder by folder of it (the image's own entries the folder ""): by their index in
    // the folder's directory as read once, or, for a name the directory does not hold or a
    // directory that could not be read, by the form they list in.
    struct EntriesRead {
        struct InFolder {
            // The folder as read once, when its directory could be read whole.
            std::shared_ptr<const Container> directory;
            QSet<int> indices;
            QSet<QString> forms;
        };
        QString image; // the image's path, as the first input into it gives it
        // By the folder's path, its names in any case, as the folders are found.
        QHash<QString, InFolder> folders;
        const InFolder* in(const QString& folder) const;
    };
    const EntriesRead& entriesReadFrom(const InputFile& image);
    // Whether an output's name in an image, or in a folder of one, is an entry inputs read from
    // it.
    bool readsEntry(const InputFile& image, const QString& folder, const QString& name);
    // An image or archive inputs are read from, or a folder in one, read once, the image once
    // for all its folders; nothing, with the reason, when it cannot be read.
    struct OpenedImage {
        std::shared_ptr<const ImageListing> listing;
        QString fault;
    };
    const OpenedImage& openedImage(const QString& image, const QString& folder = QString());
    // The listed place of an entry, from its image as read once.
    Expected<Location, FileRefusal> listedPlaceOf(const Location& where);
    // What an output lands on, the same for every path of one file: a name in a folder, in the
    // case the folder's file system tells names apart by; a file that is there (by its hard
    // links); or an entry of an image. Whatever a landing does to the file (a new one made, an
    // old one replaced by another), its name stays what it lands on.
    struct Landing {
        enum class On : quint8 { Name, File, Entry };
        On on = On::Name;
        unsigned long long device = 0, node = 0; // the folder's, the file's or the image's
        QString name; // in it; the whole path when the folder or image has no identity
        bool operator==(const Landing& other) const = default;
        friend size_t qHash(const Landing& landing, size_t seed = 0) {
            return qHashMulti(seed, int(landing.on), landing.device, landing.node, landing.name);
        }
    };
    using Landings = QVarLengthArray<Landing, 2>;
    Landings landingsOf(const QString& output);
    // The output the FILE at that place landed on, named again.
    QString landedOutputOf(qsizetype input);
    // What an entry's read took on trust, said as a warning: the input is still done.
    void warnOfEntry(const QString& input, const Location& listed);
    bool foldsCase(const QString& folder);
    // A folder's or an image's identity, asked once by its path.
    const std::optional<FileIdentity>& identityOfPlace(const QString& path);

    const CommandRequest& m_request;
    FileLayer& m_files;
    bool m_failed = false;
    std::vector<InputFile> m_inputFiles; // known once, by identity, for every output's check
    QHash<std::pair<unsigned long long, unsigned long long>, EntriesRead>
        m_entriesRead;                        // by the image's identity
    std::pair<QString, Location> m_lastPlace; // the place asked for last
    QHash<QString, bool> m_imageIsFile;       // by an image's path, for the places in it
    QHash<QString, std::optional<DiskFile>> m_imageFiles; // by an image's path
    QHash<QString, OpenedImage> m_images; // by the image's path and the folder's in it
    QHash<QString, std::optional<FileIdentity>> m_identities; // of folders and images, by path
    QHash<QString, bool> m_foldingCase;                       // by a folder's path
    // The outputs landed so far, by the hash of what each lands on (the next free value when
    // two landings share one): the place among the FILEs of the input each came from. Its
    // output is named again from the input, by the suffix the run names its outputs with, and
    // its landing made again, for the rare output that hashes alike: a run of many files keeps
    // a few bytes for each.
    QHash<size_t, qsizetype> m_landed;
    QString m_folderSuffix;                     // the suffix outputInFolder() was last given
    std::pair<QString, Landings> m_lastLanding; // the last output asked for, and its landings
    QString m_plainOutput;   // the last output checked, when it names a regular file or nothing
    QSet<QString> m_noticed; // the images written into whose notice was said
};
