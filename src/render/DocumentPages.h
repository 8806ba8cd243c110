#pragma once

#include "document/Document.h"
#include "document/FontBook.h"
#include "document/PageLayout.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A laid-out document's pages drawn into the files they are saved as. Needs a running GUI
// application (for the stand-in face).
namespace documentPages {

// One PNG file a page, each document pixel `scale` pixels square; none, with `failure` saying
// why, when one cannot be made.
std::vector<QByteArray> pngFiles(const Document& document, const layout::DocumentLayout& pages,
                                 const FontBook& fonts, int scale, QString& failure);

// One PDF file of every page, its text selectable; `title` names the document in it.
QByteArray pdfFile(const Document& document, const layout::DocumentLayout& pages,
                   const FontBook& fonts, int scale, const QString& title);

} // namespace documentPages
