#pragma once

#include <QWidget>

class frmHelp : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
