#pragma once

#include <QString>

// The extension "Save ASCII/TXT" appends when "Include extension" is checked, worked out from
// the extension box: its pattern between parentheses (or the whole text when it has none),
// without a leading "*", with one leading ".". A text that leaves nothing usable, or still a
// wildcard or a path separator, gives ".txt". "(*.TXT)" gives ".TXT", "(*.*)" gives ".txt".
QString saveExtensionFromBox(const QString& extensionText);

// A name given to a save with the suffix the save appends: a name that already ends in that
// suffix (in any case) keeps its own, so that a file picked from the list ("big.seq") is saved
// under its name and not as "big.seq.seq".
QString withSaveSuffix(const QString& name, const QString& suffix);
