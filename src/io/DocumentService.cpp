/*
 * Passes pane reads and saves on to the document readers and writers, keeping nothing between
 * calls but the file layer.
 */
#include "io/DocumentService.h"

#include "convert/WW5Filter.h"
#include "io/DocumentFiles.h"

Expected<PaneDocument, FileRefusal> DocumentService::open(PaneSide side,
                                                          const Location& where) const {
    auto read = readDocumentStart(m_files, where);
    if (!read)
        return unexpected(read.error());
    // A file of 32767 bytes is whole; one of 32768 is marked truncated.
    const bool truncated = read->length > kReadBufferSize;
    return PaneDocument{side, std::move(read->bytes), read->length, truncated};
}

Expected<void, FileRefusal> DocumentService::save(const Location& where,
                                                  QByteArrayView pane) const {
    return writeDocument(m_files, where, pane);
}

Expected<PaneDocument, FileRefusal> DocumentService::importWordWriter(const Location& where) const {
    auto read = readDocumentStart(m_files, where);
    if (!read)
        return unexpected(read.error());
    const bool truncated = read->length > kReadBufferSize;
    // `fileLength` and `truncated` describe the file as stored, not the filtered bytes, whose
    // count may differ.
    return PaneDocument{PaneSide::Right, filterWW5Document(read->bytes), read->length, truncated};
}
