#pragma once

#include "document/Document.h"
#include "document/PageLayout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A document written out in one form, and what that form could not show (for a status line:
// "2 pictures", "the header and footer").
struct RenderedDocument {
    QByteArray bytes;
    QStringList notShown;
    // The pictures the output refers to by name, for the caller to write (Markdown).
    std::vector<int> pictures;
};

// Plain UTF-8 text, the document's characters and nothing more: LF where a paragraph mark
// closes a paragraph (none after one the page or the text cut off), a page break is a form feed,
// TAB is kept, so that a document made from text reads back as that text. Format lines are kept as
// they read; header, footer and pictures are left out and named in notShown.
RenderedDocument plainTextOf(const Document& document);

// Markdown that a CommonMark reader renders as the document's text: **bold** and *italic*
// (<b> and <i> where a mark could not open or close), <u>underline</u>, <sup>/<sub>;
// paragraphs apart by a blank line, the blanks at a paragraph's ends kept as character
// references (so that a TAB there makes no code block), every other sign that would be markup
// escaped; paragraphs of blanks alone left out; page breaks as rules (---); pictures as image
// links to the names `pictureName` gives (default picture-N.png, N from 1), which the caller
// writes. Markdown has no alignment, indent, header or footer; format lines are left out.
RenderedDocument markdownOf(const Document& document,
                            const std::function<QString(int)>& pictureName = {});

// One self-contained HTML page of the document laid out on its pages with `fonts` as the
// drawn pages are, titled `title`: each page a box of its size, each line at its place and each
// word where the layout put it, all in CSS pixels, one a document pixel, so that the page's line
// breaks, tab columns, alignment and sizes hold in the browser's faces; styles, header and
// footer on every page with its number, pictures inline as data: URIs of the PNG files that
// `encodePng` makes from a picture (without one they are left out). The font words laid out in
// the stand-in face go into `standIns`. Laid out a page at a time: only one is held.
RenderedDocument htmlOf(const Document& document, const FontBook& fonts, const QString& title,
                        const std::function<QByteArray(const Picture&)>& encodePng = {},
                        std::vector<FontKey>* standIns = nullptr);

// "2 pictures", "1 picture".
QString countedPictures(int count);

// The forms a document is written in, by the name --format gives them, with the suffix of a file
// of that form: text ".txt", markdown ".md", html ".html".
struct DocumentOutputForm {
    QString name;
    QString suffix;
};
const QList<DocumentOutputForm>& documentOutputForms();
// The suffix of the form so named; a text file's for a name of no form.
QString documentOutputSuffix(QStringView name);
