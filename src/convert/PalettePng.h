#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

// A PNG file of up to 16 colours (each 0xAARRGGBB), 4 bits a pixel, written a row at a time and
// compressed as it goes: only the compressed file is held, however tall the picture. Rows go in as
// colour numbers, one byte a pixel, each an index into the palette.
class PalettePng {
public:
    PalettePng(int width, int height, std::span<const std::uint32_t> palette);
    ~PalettePng();
    PalettePng(const PalettePng&) = delete;
    PalettePng& operator=(const PalettePng&) = delete;

    // The next `count` rows, `stride` bytes apart. False once the file failed.
    bool addRows(const std::uint8_t* rows, int count, qsizetype stride);
    // The whole file after the last row, or an empty array and the reason in failure().
    QByteArray finish();
    QString failure() const { return m_failure; }

private:
    void chunk(const char type[4], const QByteArray& data);
    bool deflateInto(int flush);
    bool fail(const QString& reason);

    struct Compressor;
    std::unique_ptr<Compressor> m_zlib;
    int m_width;
    int m_height;
    int m_rowsLeft;
    QByteArray m_file;
    QByteArray m_row; // one row as the file holds it: the filter byte, then two pixels a byte
    QString m_failure;
};
