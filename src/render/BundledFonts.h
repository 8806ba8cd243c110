#pragma once

// Adds the faces that travel with the program (the C-64 face and Unifont, in a "fonts" folder
// beside it) to the running application's fonts. Only the Windows build carries them; elsewhere
// they come from the system's own packages and this does nothing. Needs a running GUI
// application.
void addBundledFonts();
