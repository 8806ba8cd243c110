#pragma once

#include <QWidget>

class frmFindSave_Help : public QWidget {
    Q_OBJECT
public:
    explicit frmFindSave_Help(QWidget* owner) : QWidget(owner, Qt::Window)
    {
        setObjectName(QStringLiteral("frmFindSave_Help"));
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void showInFront()
    {
        show();
        raise();
        activateWindow();
    }
};
