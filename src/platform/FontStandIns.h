#pragma once

// Maps the faces the windows ask for ("MS Sans Serif", "Commodore 64", "Myriad Roman", ...), and
// those Windows draws its menus and boxes in, to fonts installed here when they are missing. The
// widgets keep the requested family names.
void installFontStandIns();
