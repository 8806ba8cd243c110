#pragma once

#include <QWidget>

class frmAbout : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
