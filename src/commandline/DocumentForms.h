#pragma once

#include "document/DocumentOutput.h"
#include "io/Location.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FileLayer;
struct CommandRequest;

// What a form writes a document from: the document, where it lies (the fonts of a form drawn
// from the pages' layout are found beside it, then where --fonts says), the request, the
// document's name for a title, the names its pictures beside the output are given (the N-th,
// from 0), and the warnings the writing has (fonts stood in for).
struct FormInput {
    const Document& document;
    FileLayer& files;
    const Location& where;
    const CommandRequest& request;
    QString title;
    std::function<QString(int)> pictureName;
    QStringList& warnings;
};

// One form --document writes a document in, a row each: its --format word, what the help says
// of it, its file's suffix under -d, and how the document is written in it. A new form is one
// row.
struct DocumentForm {
    QString name;   // the word --format takes
    QString help;   // "one HTML page with its pictures inline"
    QString suffix; // ".html"
    // Whether its pictures are PNG files beside the output (OUT-1.png, ...), which the form
    // links by the names `pictureName` gives the N-th (from 0).
    bool picturesBeside = false;
    RenderedDocument (*render)(const FormInput& input) = nullptr;
    // Whether it is the document's pages as geoWrite draws them, laid out with the fonts found
    // for it and drawn through the picture module (render is then unused).
    bool drawn = false;
    // Whether its pages are files of their own, numbered from the output's name (pages.png
    // gives pages-1.png, ...), so that the output itself is not written.
    bool pageFiles = false;
    // Whether a file of it holds one document only.
    bool oneDocument = false;
};

// Every form, the one written unless --format names another first.
const std::vector<DocumentForm>& documentForms();
// The form of that --format word; the first when no form has it.
const DocumentForm& documentFormNamed(const QString& name);
// A picture in the Commodore's 16 colours as a PNG file's bytes; empty when it cannot be made.
QByteArray documentPicturePng(const Picture& picture);
