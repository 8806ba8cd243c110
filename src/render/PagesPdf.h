#pragma once

#include "document/PageLayout.h"
#include "render/PagePicture.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Drawn pages as one PDF file: each page its picture, a document pixel a point (scaled pictures
// keep the page's size in points and hold more pixels), drawn without smoothing, and over it the
// text of every glyph run in invisible Courier stretched to the run's width, so that a viewer
// selects and finds the text where it is drawn and pdftotext reads it.
namespace pagesPdf {

// The file made a page at a time: only the pages' compressed pictures are held.
class Writer {
public:
    // `scale` (1-8) pixels a document pixel.
    explicit Writer(int scale);
    // A page's picture, and the text laid on it (none for a picture alone).
    void addPage(const pagePicture::Pixels& pixels, const layout::Page* text);
    // The whole file; `title` goes into its information.
    QByteArray finish(const QString& title);

private:
    int object(const QByteArray& body);
    int stream(QByteArray dictionary, const QByteArray& data);
    void place(int id, const QByteArray& body);

    int m_scale;
    QByteArray m_bytes;
    std::vector<qsizetype> m_offsets;
    std::vector<int> m_pages;
};

// A text as a PDF string of Windows-1252 codes, the characters it lacks as '?'.
QByteArray pdfString(const QString& text);

} // namespace pagesPdf
