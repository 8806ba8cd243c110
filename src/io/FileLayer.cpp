#include "io/FileLayer.h"

#include "io/SafeSave.h"
#include "io/SaveBatch.h"
#include "io/SystemError.h"
#include "io/NativeFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {
const QString kGeneralRefusal = QStringLiteral("The file system refused the operation");
const QString kNotOpen = QStringLiteral("The file is not open");

// The reason a Qt file call gave, or a general one when it gave none.
QString reasonOf(const QFileDevice& file) {
    const QString text = file.errorString();
    return text.isEmpty() ? kGeneralRefusal : text;
}
} // namespace

FileLayer::Input::Input(FileLayer& layer, std::unique_ptr<QFile> file)
    : m_layer(&layer), m_file(std::move(file)) {
    ++m_layer->m_open;
}

FileLayer::Input::Input(Input&& other) noexcept
    : m_layer(std::exchange(other.m_layer, nullptr)), m_file(std::move(other.m_file)) {}

FileLayer::Input& FileLayer::Input::operator=(Input&& other) noexcept {
    if (this != &other) {
        Input dropped(std::move(*this));
        m_layer = std::exchange(other.m_layer, nullptr);
        m_file = std::move(other.m_file);
    }
    return *this;
}

FileLayer::Input::~Input() {
    if (!m_layer)
        return;
    m_file->close();
    --m_layer->m_open;
    m_layer = nullptr;
}

Expected<QByteArray, QString> FileLayer::Input::read(qint64 position, qint64 count) {
    if (!m_layer)
        return unexpected(kNotOpen);
    return m_layer->read(*this, position, count);
}

qint64 FileLayer::Input::size() const {
    return m_file ? m_file->size() : 0;
}

Expected<void, QString> FileLayer::Input::close() {
    if (!m_layer)
        return unexpected(kNotOpen);
    FileLayer* layer = std::exchange(m_layer, nullptr);
    --layer->m_open;
    return layer->close(*this);
}

FileLayer::Output::Output(FileLayer& layer, std::unique_ptr<SafeSave> save)
    : m_layer(&layer), m_save(std::move(save)) {
    ++m_layer->m_open;
}

FileLayer::Output::Output(Output&& other) noexcept
    : m_layer(std::exchange(other.m_layer, nullptr)), m_save(std::move(other.m_save)) {}

FileLayer::Output& FileLayer::Output::operator=(Output&& other) noexcept {
    if (this != &other) {
        Output dropped(std::move(*this));
        m_layer = std::exchange(other.m_layer, nullptr);
        m_save = std::move(other.m_save);
    }
    return *this;
}

FileLayer::Output::~Output() {
    if (!m_layer)
        return;
    m_save->cancel();
    release();
}

void FileLayer::Output::release() {
    --m_layer->m_open;
    m_layer = nullptr;
}

Expected<void, QString> FileLayer::Output::write(QByteArrayView bytes) {
    if (!m_layer)
        return unexpected(QStringLiteral("The file is not open for writing"));
    return m_layer->write(*this, bytes);
}

Expected<void, QString> FileLayer::Output::commit() {
    if (!m_layer)
        return unexpected(kNotOpen);
    FileLayer* layer = m_layer;
    auto committed = layer->commit(*this);
    // Whatever the commit did, the handle is done; an uncommitted save drops its bytes.
    if (!committed)
        m_save->cancel();
    release();
    return committed;
}

Expected<void, QString> FileLayer::Output::commitInto(SaveBatch& batch, const QString& path) {
    if (!m_layer)
        return unexpected(kNotOpen);
    auto prepared = m_save->prepare();
    // A save written in place is done once prepared: the batch's sync and renames are not its
    // own, and cannot fail it.
    if (prepared && !m_save->writesInPlace())
        batch.add(path, std::move(m_save));
    release();
    return prepared;
}

FileLayer::FileLayer() = default;
FileLayer::~FileLayer() = default;

FileLayer& FileLayer::system() {
    static FileLayer layer;
    return layer;
}

Expected<FileLayer::Output, QString> FileLayer::openForOutput(const QString& path) {
    auto save = std::make_unique<SafeSave>();
    if (auto opened = save->open(path); !opened)
        return unexpected(opened.error());
    return Output(*this, std::move(save));
}

Expected<FileLayer::Input, QString> FileLayer::openBinary(const QString& path, IfMissing missing) {
    FileStatus found = status(path);
    if (!found.exists()) {
        if (missing == IfMissing::Refuse)
            return unexpected(systemErrorText(ENOENT));
        // A name that names no file is created empty, then read as 0 bytes.
        QFile create(path);
        if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return unexpected(reasonOf(create));
        create.close();
        found = status(path);
    }
    // Only regular files: a folder cannot be read, and a pipe or a device could block the
    // program or never end. One read fills the buffer, so QFile's own buffering is not needed.
    if (found.isFolder())
        return unexpected(systemErrorText(EISDIR));
    if (!found.isFile())
        return unexpected(QStringLiteral("It is not a regular file"));
    // Opened by the system calls, so that on Windows an open input never keeps a safe save from
    // putting a new file in its place.
    const int fd = native::openFile(native::encodeName(path), native::Open::Read);
    if (fd < 0)
        return unexpected(systemErrorText(errno));
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        native::closeFile(fd);
        return unexpected(reasonOf(*file));
    }
    return Input(*this, std::move(file));
}

FileStatus FileLayer::status(const QString& path) const {
    FileStatus found;
    native::Status info;
    if (path.isEmpty() || native::statusOf(native::encodeName(path), info) != 0)
        return found;
    found.type = info.type == native::Status::Type::Regular  ? FileStatus::Type::Regular
                 : info.type == native::Status::Type::Folder ? FileStatus::Type::Folder
                                                             : FileStatus::Type::Other;
    found.size = qint64(info.size);
    found.modifiedSeconds = info.modifiedSeconds;
    found.modifiedNanoseconds = info.modifiedNanoseconds;
    return found;
}

bool FileLayer::mayEnter(const QString& folder) const {
    return native::mayEnter(native::encodeName(folder));
}

Expected<FolderEntries, QString> FileLayer::entries(const QString& folder) const {
    const FileStatus found = status(folder);
    if (!found.isFolder())
        return unexpected(systemErrorText(found.exists() ? ENOTDIR : ENOENT));
    // The iterator would list a folder it cannot read as empty.
    if (!mayEnter(folder))
        return unexpected(systemErrorText(EACCES));
    FolderEntries listed;
    QDirIterator entries(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        (entries.fileInfo().isDir() ? listed.folders : listed.files).append(entries.fileName());
    }
    return listed;
}

bool FileLayer::foldsCase(const QString& folder) const {
    const QByteArray where = native::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (const int said = native::foldsCase(where); said >= 0)
        return said == 1;
    // A name the folder holds, asked for in another case, is the same file or none.
    const QByteArray prefix = where.endsWith('/') ? where : where + '/';
    for (const QByteArray& name : native::namesIn(where)) {
        const QString asIs = QFile::decodeName(name);
        QString swapped = asIs;
        for (QChar& c : swapped)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        if (swapped == asIs)
            continue;
        native::Status held, asked;
        if (native::statusOf(prefix + name, held, false) != 0)
            continue;
        if (native::statusOf(prefix + native::encodeName(swapped), asked, false) != 0)
            return false;
        return asked.device == held.device && asked.node == held.node;
    }
    // Nothing shows it: two names are taken as one file, which refuses the second rather than
    // lose the first.
    return true;
}

Expected<QByteArray, QString> FileLayer::read(Input& input, qint64 position, qint64 count) {
    QFile& file = *input.m_file;
    if (!file.seek(position))
        return unexpected(reasonOf(file));
    // A generous count costs no memory beyond what the file holds (files that report no size,
    // as the kernel's own do, are read to the count).
    const qint64 size = file.size();
    if (size > 0 && size >= position && size - position < count)
        count = size - position + 1;
    QByteArray buffer(count, Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), count);
    if (got < 0)
        return unexpected(reasonOf(file));
    buffer.truncate(got);
    return buffer;
}

Expected<void, QString> FileLayer::close(Input& input) {
    input.m_file->close();
    return {};
}

Expected<void, QString> FileLayer::write(Output& output, QByteArrayView bytes) {
    return output.m_save->write(bytes);
}

Expected<void, QString> FileLayer::commit(Output& output) {
    return output.m_save->commit();
}
