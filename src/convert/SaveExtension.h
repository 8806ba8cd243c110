#pragma once

#include <QString>

// The extension "Save ASCII/TXT" appends when "Include extension" is checked, worked out from
// the extension box: its pattern between parentheses (or the whole text when it has none),
// without a leading "*", with one leading ".". A text that leaves nothing usable, or still a
// wildcard or a path separator, gives ".txt". "(*.TXT)" gives ".TXT", "(*.*)" gives ".txt".
QString saveExtensionFromBox(const QString& extensionText);
