#pragma once

#include "help/HelpWindow.h"

// The chooser's help window, opened by its "&Help" button: shows TCOpenHelp.txt.
class frmFindSave_Help : public HelpWindow {
    Q_OBJECT
public:
    frmFindSave_Help(QWidget* owner, FileLayer& files);
    QPushButton* cmdBack() const { return button(); }
};
