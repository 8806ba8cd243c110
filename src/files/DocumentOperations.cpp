#include "files/frmFindSave.h"

void frmFindSave::subSaveASCII() {}
void frmFindSave::subSaveSEQ() {}
void frmFindSave::subSmallFile() {}
void frmFindSave::subOpenASCII() {}
void frmFindSave::ConvertWW5() {}
