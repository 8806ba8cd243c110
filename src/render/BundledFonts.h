#pragma once

#include <QString>

// Adds the faces that travel with the program (the C-64 face, Unifont and the stand-ins for the
// windows' own faces, in a "fonts" folder beside it) to the running application's fonts. Only
// the Windows build carries them; elsewhere they come from the system's own packages and this
// does nothing. Needs a running GUI application.
void addBundledFonts();
// Adds every face (.ttf, .otf) of the folder, once per folder and application.
void addFontsFrom(const QString& folder);
