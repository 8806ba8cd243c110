/*
 * Builds the chooser window with its hidden extension box and takes the file pattern from the
 * entry chosen there.
 */
#include "files/frmFindSave.h"

#include "workspace/frmTextConvert.h"

#include <QComboBox>

frmFindSave::frmFindSave(frmTextConvert* main) : QWidget(main, Qt::Window), m_main(main)
{
    setObjectName(QStringLiteral("frmFindSave"));
    cboExtension = new QComboBox(this);
    cboExtension->setObjectName(QStringLiteral("cboExtension"));
    cboExtension->setEditable(true);
    cboExtension->hide();
    connect(cboExtension, &QComboBox::currentIndexChanged, this, &frmFindSave::applyPattern);
}

void frmFindSave::applyPattern()
{
    const QString text = cboExtension->currentText();
    const auto open = text.indexOf(QLatin1Char('('));
    const auto close = text.indexOf(QLatin1Char(')'));
    // "SEQ (*.seq)" has open 4 and close 10, so mid(5, 5) gives "*.seq". Without parentheses both
    // are -1 and the old pattern stays.
    if (close > open)
        m_pattern = text.mid(open + 1, close - open - 1);
}
