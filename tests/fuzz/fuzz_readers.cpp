// The SEQ reader, the text reader and the Word Writer 5 import over files of random bytes,
// through the document service as the chooser's Done and a drop use it; no window is made.
#include "FuzzCheck.h"
#include "convert/WW5Filter.h"
#include "io/DocumentService.h"
#include "io/FileLayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static FileLayer files;
    const DocumentService documents(files);
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = dir.filePath(QStringLiteral("document"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(document) == document.size());
    file.close();

    const Location where = Location::ofPath(path, files);
    const QByteArray first = document.left(32767);
    for (const PaneSide side : {PaneSide::Right, PaneSide::Left}) {
        const auto read = documents.open(side, where);
        FUZZ_CHECK(read && read->bytes == first && read->fileLength == qint64(size));
        FUZZ_CHECK(read->truncated == (size > 32767));
    }
    const auto imported = documents.importWordWriter(where);
    FUZZ_CHECK(imported && imported->bytes == filterWW5Document(first));
    for (const char c : imported->bytes)
        FUZZ_CHECK(c >= 32 && c <= 126);
    FUZZ_CHECK(files.openHandles() == 0);
    return 0;
}
