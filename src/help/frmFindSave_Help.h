#pragma once

#include "help/HelpWindow.h"

// The chooser's help window, opened by its "&Help" button: shows TCOpenHelp.txt.
class frmFindSave_Help : public HelpWindow {
    Q_OBJECT
public:
    explicit frmFindSave_Help(QWidget* owner);
    QPushButton* cmdBack() const { return button(); }
};
