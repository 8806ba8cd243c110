#pragma once

#include <QByteArray>
#include <QList>

// T64 tape archives built by their documented layout, for the tests that read tapes.

// A tape file: its directory entry and its data.
struct TapeFile {
    int entryType = 1;
    int fileType = 0x82;
    QByteArray name;
    QByteArray data;
    int load = 0x0801;
    int end = -1; // -1: load + the data's size
};

// A T64 archive by the documented layout: header, maxEntries directory slots, the files' data
// in order, then the padding.
inline QByteArray tape(const QList<TapeFile>& files, int used, int maxEntries, int padding = 0,
                       char namePad = ' ') {
    QByteArray bytes = QByteArray("C64S tape image file").leftJustified(32, '\0');
    const auto word = [&](int value) { bytes.append(char(value & 0xFF)).append(char(value >> 8)); };
    word(0x0101);
    word(maxEntries);
    word(used);
    word(0);
    bytes.append(QByteArray("TEST TAPE").leftJustified(24, ' '));
    qint64 offset = 64 + 32 * maxEntries;
    QByteArray data;
    for (const TapeFile& file : files) {
        bytes.append(char(file.entryType)).append(char(file.fileType));
        word(file.load);
        word(file.end < 0 ? (file.load + file.data.size()) & 0xFFFF : file.end);
        word(0);
        word(int(offset & 0xFFFF));
        word(int(offset >> 16));
        word(0);
        word(0);
        bytes.append(file.name.leftJustified(16, namePad));
        offset += file.data.size();
        data.append(file.data);
    }
    bytes.append(QByteArray(32 * (maxEntries - files.size()), '\0'));
    return bytes + data + QByteArray(padding, '\0');
}

inline QByteArray withAddress(int load, const QByteArray& data) {
    return QByteArray(1, char(load & 0xFF)) + char(load >> 8) + data;
}
