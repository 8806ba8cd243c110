/*
 * Holds the fixed table of output forms, looks up suffixes in it and words picture counts.
 */
#include "document/DocumentOutput.h"

QString countedPictures(int count) {
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

const QList<DocumentOutputForm>& documentOutputForms() {
    static const QList<DocumentOutputForm> forms = {
        {QStringLiteral("text"), QStringLiteral(".txt")},
        {QStringLiteral("markdown"), QStringLiteral(".md")},
        {QStringLiteral("html"), QStringLiteral(".html")},
    };
    return forms;
}

QString documentOutputSuffix(QStringView name) {
    for (const DocumentOutputForm& form : documentOutputForms())
        if (form.name == name)
            return form.suffix;
    // An unknown name gets the first row's suffix, so the text form has to stay first and the
    // table non-empty.
    return documentOutputForms().constFirst().suffix;
}
