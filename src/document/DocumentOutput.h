#pragma once

#include "document/Document.h"

#include <QByteArray>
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

// Plain UTF-8 text: each paragraph ends in LF, a page break is a form feed on a line of its
// own, TAB is kept. Format lines are kept as they read; header, footer and pictures are left
// out and named in notShown.
RenderedDocument plainTextOf(const Document& document);

// Markdown: **bold**, *italic*, <u>underline</u>, <sup>/<sub>; paragraphs apart by a blank
// line; page breaks as rules (---); pictures as image links to the names `pictureName` gives
// (default picture-N.png, N from 1), which the caller writes. Markdown has no alignment,
// indent, header or footer; format lines are left out.
RenderedDocument markdownOf(const Document& document,
                            const std::function<QString(int)>& pictureName = {});

// One self-contained HTML page: styles, alignment, margins and indents, line spacing, header
// and footer, page breaks as rules, pictures inline as data: URIs of the PNG files that
// `encodePng` makes from a picture (without one they are left out). Format lines are left
// out.
RenderedDocument htmlOf(const Document& document,
                        const std::function<QByteArray(const Picture&)>& encodePng = {});

// "2 pictures", "1 picture".
QString countedPictures(int count);
