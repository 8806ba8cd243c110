#pragma once

#include <QWidget>

class frmTextConvColors : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
