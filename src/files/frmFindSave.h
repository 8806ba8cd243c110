#pragma once

#include <QWidget>

class QComboBox;
class frmTextConvert;

// The program's own file chooser. Created hidden by the main window's load step, shown by the
// four file buttons, and never destroyed before the main window.
class frmFindSave : public QWidget {
    Q_OBJECT
public:
    explicit frmFindSave(frmTextConvert* main);

    QComboBox* cboExtension = nullptr;

    QString filePattern() const { return m_pattern; }

private:
    void applyPattern();

    frmTextConvert* m_main;
    QString m_pattern = QStringLiteral("*.*");
};
