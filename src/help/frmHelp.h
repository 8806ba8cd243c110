#pragma once

#include "help/HelpWindow.h"

// The main help window, opened by the main window's "&Help": shows TextConversionHelp01.txt.
class frmHelp : public HelpWindow {
    Q_OBJECT
public:
    frmHelp(QWidget* owner, FileLayer& files);
    QPushButton* cmdDone() const { return button(); }
};
