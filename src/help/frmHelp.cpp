/*
 * Supplies the main help window's layout to HelpWindow.
 */
#include "help/frmHelp.h"

namespace {
// Values follow HelpWindowLayout's member order: size, position, text box, button. True puts focus
// on the button.
HelpWindowLayout mainHelpLayout() {
    return {"frmHelp", QStringLiteral("Help"),
            8235,      8715,
            450,       750,
            240,       240,
            5415,      8295,
            "cmdDone", QStringLiteral("Back to Program"),
            6120,      8040,
            true,      QStringLiteral("TextConversionHelp01.txt")};
}
} // namespace

frmHelp::frmHelp(QWidget* owner, FileLayer& files) : HelpWindow(owner, mainHelpLayout(), files) {}
