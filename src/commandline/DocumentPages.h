#pragma once

#include "document/Document.h"
#include "document/DocumentOutput.h"
#include "io/Location.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FileLayer;
struct CommandRequest;

// --document --format png and pdf: a document laid out on its pages with the fonts found for
// it, and drawn through the picture module.
struct DocumentPages {
    std::vector<QByteArray> files; // a PNG file a page, or one PDF file
    QStringList warnings;          // the fonts stood in for, and those that could not be read
    QString failure;               // why nothing was drawn; empty when it was
};

// Whether the format asked for is drawn pages.
bool drawsPages(const QString& format);
// The file page `number` (from 1) of `output` goes to: pages.png gives pages-3.png.
QString pageFileName(const QString& output, int number);

// --document --format html: the document laid out as documentPages lays it out, as one HTML
// page titled `title`, its pictures inline as `encodePng` makes them; the fonts stood in for
// and those that could not be read go into `warnings`.
RenderedDocument documentHtml(FileLayer& files, const Location& where, const Document& document,
                              const CommandRequest& request, const QString& title,
                              const std::function<QByteArray(const Picture&)>& encodePng,
                              QStringList& warnings);

DocumentPages documentPages(FileLayer& files, const Location& where, const Document& document,
                            const CommandRequest& request, const QString& title);
