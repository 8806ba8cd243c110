#pragma once

#include "platform/ColorValue.h"

#include <QWidget>

class LineShape;
class PaletteFollower;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class PaneStyle;

// The colour dialog: mix a colour with three sliders, watch it in the preview box, and apply the
// preview's background, text colour or both to the left pane, the right pane or both. One
// instance; OK and Cancel hide it with its state kept, its close box discards it.
class frmTextConvColors : public QWidget {
    Q_OBJECT
public:
    // Colours the two panes; the owner is the window it stays in front of.
    frmTextConvColors(QWidget* owner, PaneStyle& leftPane, PaneStyle& rightPane);

    ColorValue previewBackground() const { return m_previewBackground; }
    ColorValue previewText() const { return m_previewText; }

    QLabel* lblStep1 = nullptr;
    QCheckBox* chkBack = nullptr;
    QCheckBox* chkTxt = nullptr;
    QLabel* lblStep2 = nullptr;
    QCheckBox* chkLeftPane = nullptr;
    QCheckBox* chkRightPane = nullptr;
    QLabel* lblColor = nullptr;
    QPlainTextEdit* txtColor = nullptr;
    QLabel* lblStep3 = nullptr;
    QRadioButton* optBackground = nullptr;
    QRadioButton* optText = nullptr;
    QLabel* lblRed = nullptr;
    QScrollBar* hsRed = nullptr;
    QLabel* lblGreen = nullptr;
    QScrollBar* hsGreen = nullptr;
    QLabel* lblBlue = nullptr;
    QScrollBar* hsBlue = nullptr;
    QLabel* lblInfo = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    LineShape* Line1 = nullptr;
    LineShape* Line2 = nullptr;
    LineShape* Line3 = nullptr;
    LineShape* Line4 = nullptr;
    LineShape* Line5 = nullptr;
    LineShape* Line6 = nullptr;
    LineShape* Line7 = nullptr;

    void ChangeBackgroundColor();
    void ChangeTextColor();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape is the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void sliderChanged(QScrollBar* slider, QLabel* label, const QString& name);
    void cmdOk_Click();
    void previewChanged();
    void showPreview();

    PaneStyle& m_leftPane;
    PaneStyle& m_rightPane;
    ColorValue m_previewBackground = ColorValue::system(ColorValue::SystemColor::WindowBackground);
    ColorValue m_previewText = ColorValue::system(ColorValue::SystemColor::WindowText);
    PaletteFollower* m_palette = nullptr;
};
