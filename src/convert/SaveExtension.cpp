/*
 * Works out the suffix for a save from the extension box's text and adds it to a name that lacks
 * it.
 */
#include "convert/SaveExtension.h"

QString saveExtensionFromBox(const QString& extensionText) {
    QString pattern = extensionText;
    const qsizetype open = extensionText.indexOf(QLatin1Char('('));
    // Without a "(" the search starts at 0 and open stays -1, so the test below keeps the whole
    // text.
    const qsizetype close = extensionText.indexOf(QLatin1Char(')'), open + 1);
    if (open >= 0 && close > open)
        pattern = extensionText.mid(open + 1, close - open - 1);
    pattern = pattern.trimmed();
    if (pattern.startsWith(QLatin1Char('*')))
        pattern.remove(0, 1);
    // Every leading dot goes because the return puts one back: "*.TXT" becomes ".TXT", "TXT", then
    // ".TXT" again.
    while (pattern.startsWith(QLatin1Char('.')))
        pattern.remove(0, 1);
    static const QString unusable = QStringLiteral("*?/\\:");
    bool usable = !pattern.isEmpty();
    for (const QChar c : pattern)
        if (unusable.contains(c) || c.unicode() < 32)
            usable = false;
    return usable ? QLatin1Char('.') + pattern : QStringLiteral(".txt");
}

QString withSaveSuffix(const QString& name, const QString& suffix) {
    // A name that is nothing but the suffix does not count as ending in it: ".seq" becomes
    // ".seq.seq".
    if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
        return name;
    return name + suffix;
}
