/*
 * Supplies the chooser's help window with its layout; HelpWindow does the rest.
 */
#include "help/frmFindSave_Help.h"

namespace {
// Values follow HelpWindowLayout's member order. The two -1 entries leave placement to the system,
// and false puts focus in the text.
HelpWindowLayout chooserHelpLayout() {
    return {"frmFindSave_Help",
            QStringLiteral("Help -  Opening Files & Documents..."),
            8310,
            9045,
            -1,
            -1,
            720,
            600,
            6735,
            7695,
            "cmdBack",
            QStringLiteral("&Back"),
            6360,
            8400,
            false,
            QStringLiteral("TCOpenHelp.txt")};
}
} // namespace

frmFindSave_Help::frmFindSave_Help(QWidget* owner, FileLayer& files)
    : HelpWindow(owner, chooserHelpLayout(), files) {}
