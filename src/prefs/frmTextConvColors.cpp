/*
 * A tool window for mixing a background and a text colour and applying them to one or both panes.
 * The sliders change one of two preview colours, chosen by the radio buttons, and previewChanged
 * shows the pair in a sample text box. The panes stay untouched until OK, which copies the preview
 * colours to the panes and parts that are ticked. OK and Cancel hide the window with its state
 * kept, while the close box discards it. Colours that stand for system colours are resolved again
 * when the application's palette changes.
 */
#include "prefs/frmTextConvColors.h"

#include "convert/NumberText.h"
#include "platform/CaptionToggles.h"
#include "platform/ControlFactory.h"
#include "platform/LineShape.h"
#include "platform/PaletteFollower.h"
#include "platform/TabFocus.h"
#include "platform/Twips.h"
#include "platform/WidgetColors.h"
#include "platform/WindowLifetime.h"
#include "prefs/PaneStyle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace {
// The dialog's labels wrap; the step headings are bold italic.
QLabel* label(QWidget* parent, const char* name, const QString& caption, QRect geometry,
              bool heading = false) {
    QLabel* l = placeLabel(parent, name, caption, geometry);
    l->setWordWrap(true);
    if (heading)
        l->setFont(sansSerifFont(8.25, true, true));
    return l;
}

QScrollBar* slider(QWidget* parent, const char* name, QRect geometry) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    // One colour channel, 0 to 255. With a page step of 1, a click in the trough moves as little
    // as a click on an arrow.
    bar->setRange(0, 255);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // Report a change once the value is settled, not while the thumb is dragged.
    bar->setTracking(false);
    return bar;
}

// A heading whose right part would lie beyond the window's edge keeps its font size: it wraps
// within the window's width and grows downward, and upward when it would reach the controls
// below it.
void wrapAbove(QLabel* label, int right, int bottom) {
    // For lblStep3, x is 456 and right is 629 - 2 = 627, so the width becomes 171 pixels instead
    // of the 185 it was placed with.
    const int width = right - label->x();
    // The 10000 is only a height the text will not reach, so the result is the height that
    // wrapping at this width needs.
    const int height = QFontMetrics(label->font())
                           .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, label->text())
                           .height();
    const int tall = std::max(height, label->height());
    // With the top at 16 and bottom at 48, a height of 45 moves the label up to 3. A height of 60
    // would give -12, so it stops at 0. The label never gets shorter than it was placed.
    label->setGeometry(label->x(), std::max(0, std::min(label->y(), bottom - tall)), width, tall);
}

const QString kInfo = QStringLiteral(
    "To adjust colors, follow steps 1-3 and then use the RED, GREEN, and BLUE slides to adjust "
    "the color combinations. The preview box with \"Text Color\" in the center will change as "
    "the slides are adjusted showing the color combinations. Click OK and the colors will be "
    "applied. Color changes apply until you exit the program.");
} // namespace

// The window keeps references to both panes, so they must outlive its use of them. The palette
// callback reaches txtColor, which buildControls creates, so following may start only after that;
// previewChanged, called last, is what starts it.
frmTextConvColors::frmTextConvColors(QWidget* owner, PaneStyle& leftPane, PaneStyle& rightPane)
    : QWidget(owner, Qt::Tool), m_leftPane(leftPane), m_rightPane(rightPane),
      m_palette(new PaletteFollower(this, [this] { showPreview(); })) {
    setObjectName(QStringLiteral("frmTextConvColors"));
    setWindowTitle(QStringLiteral("Change Colors"));
    setBackgroundColor(this, colorFromBgr(kWindowBackground));
    setFont(sansSerifFont(8.25));
    resize(twipsToPixels(9435), twipsToPixels(6195));
    buildControls();
    previewChanged();
}

// Creates the controls as children of the window, then sets the focus order and connects the
// signals. The window must have its size by now, because wrapAbove uses its width.
void frmTextConvColors::buildControls() {
    lblStep1 = label(this, "lblStep1", QStringLiteral("Step 1: Select background, Text, or Both"),
                     twipsRect(0, 120, 3495, 495), true);
    chkBack = placeCaptioned<CaptionCheckBox>(this, "chkBack", QStringLiteral("Panel Background"),
                                              twipsRect(120, 720, 1215, 495));
    chkTxt = placeCaptioned<CaptionCheckBox>(this, "chkTxt", QStringLiteral("Panel Text"),
                                             twipsRect(1440, 720, 1215, 495));
    lblStep2 =
        label(this, "lblStep2", QStringLiteral("Step 2: Select Left Pane, Right Pane, or both."),
              twipsRect(0, 1560, 3735, 375), true);
    chkLeftPane = placeCaptioned<CaptionCheckBox>(this, "chkLeftPane", QStringLiteral("Left Pane"),
                                                  twipsRect(120, 2040, 1215, 495));
    chkRightPane = placeCaptioned<CaptionCheckBox>(
        this, "chkRightPane", QStringLiteral("Right Pane"), twipsRect(1440, 2040, 1215, 495));
    lblColor = label(this, "lblColor", QStringLiteral("Preview Colors"),
                     twipsRect(4320, 240, 1575, 375), true);

    txtColor = placeControl<QPlainTextEdit>(this, "txtColor", twipsRect(4320, 720, 2055, 1335));
    txtColor->setFont(sansSerifFont(13.5));
    // A multi-line box would otherwise take Tab as text and hold the keyboard focus.
    letTabMoveFocus(txtColor);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    // Set on the document, so it applies to the whole text and not to one paragraph.
    txtColor->document()->setDefaultTextOption(centred);
    txtColor->setPlainText(QString(19, QLatin1Char(' ')) + QStringLiteral("Text Color"));

    lblStep3 = label(this, "lblStep3",
                     QStringLiteral("Step 3: Select Background or Text to view changes:"),
                     twipsRect(6840, 240, 2775, 495), true);
    optBackground = placeCaptioned<CaptionRadioButton>(
        this, "optBackground", QStringLiteral("Background"), twipsRect(6720, 720, 1215, 495));
    // Comes after optBackground is placed, since that button's top is the limit the heading must
    // stay above.
    wrapAbove(lblStep3, width() - 2, optBackground->y());
    optText = placeCaptioned<CaptionRadioButton>(this, "optText", QStringLiteral("Text"),
                                                 twipsRect(8160, 720, 855, 495));
    // Gives the sliders a colour to change from the start; with neither button checked, moving
    // them would leave the preview as it was.
    optBackground->setChecked(true);

    lblRed = label(this, "lblRed", QStringLiteral("RED"), twipsRect(1440, 2760, 1215, 255));
    hsRed = slider(this, "hsRed", twipsRect(2880, 2760, 5175, 255));
    lblGreen = label(this, "lblGreen", QStringLiteral("GREEN"), twipsRect(1440, 3240, 1215, 255));
    hsGreen = slider(this, "hsGreen", twipsRect(2880, 3240, 5175, 255));
    lblBlue = label(this, "lblBlue", QStringLiteral("BLUE"), twipsRect(1440, 3720, 1215, 255));
    hsBlue = slider(this, "hsBlue", twipsRect(2880, 3720, 5175, 255));
    lblInfo = label(this, "lblInfo", kInfo, twipsRect(480, 4440, 3255, 1575));

    cmdOk = placeButton(this, "cmdOk", QStringLiteral("&Ok"), twipsRect(4320, 4560, 1215, 495));
    cmdCancel =
        placeButton(this, "cmdCancel", QStringLiteral("&Cancel"), twipsRect(5640, 4560, 1215, 495));

    Line3 = placeLine(this, "Line3", 0, 1320, 3240, 1320, QColor(Qt::black));
    Line4 = placeLine(this, "Line4", 3240, 120, 3240, 1320, QColor(Qt::black));
    Line5 = placeLine(this, "Line5", 0, 1440, 3600, 1440, QColor(Qt::black));
    Line6 = placeLine(this, "Line6", 0, 2640, 3600, 2640, QColor(Qt::black));
    Line7 = placeLine(this, "Line7", 3600, 1440, 3600, 2640, QColor(Qt::black));
    Line1 = placeLine(this, "Line1", 3960, 2280, 9360, 2280, QColor(Qt::black));
    Line2 = placeLine(this, "Line2", 3960, 2280, 3960, 0, QColor(Qt::black));

    // The Tab order differs from the order of creation, so it is chained pair by pair: 12 controls
    // take 11 calls. A new control that should take part has to be added to this list.
    const QList<QWidget*> focusOrder = {txtColor,    hsRed,        hsGreen,       hsBlue,
                                        chkLeftPane, chkRightPane, optBackground, optText,
                                        cmdOk,       cmdCancel,    chkBack,       chkTxt};
    for (qsizetype i = 1; i < focusOrder.size(); ++i)
        setTabOrder(focusOrder[i - 1], focusOrder[i]);
    // Strong focus accepts both Tab and a click. Scroll bars, for one, take no keyboard focus by
    // default and would be skipped.
    for (QWidget* w : focusOrder)
        w->setFocusPolicy(Qt::StrongFocus);
    txtColor->setFocus();

    // valueChanged comes only when the value differs, and with tracking off a dragged thumb
    // reports once, on release.
    connect(hsRed, &QScrollBar::valueChanged, this,
            [this] { sliderChanged(hsRed, lblRed, QStringLiteral("RED")); });
    connect(hsGreen, &QScrollBar::valueChanged, this,
            [this] { sliderChanged(hsGreen, lblGreen, QStringLiteral("GREEN")); });
    connect(hsBlue, &QScrollBar::valueChanged, this,
            [this] { sliderChanged(hsBlue, lblBlue, QStringLiteral("BLUE")); });
    connect(cmdOk, &QPushButton::clicked, this, &frmTextConvColors::cmdOk_Click);
    // Cancel does not reset anything: the sliders, ticks and preview colours are still there if
    // the window is shown again.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::hide);
}

// Mixes the colour from all three sliders, not just the one that moved: red moved to 128 with
// green at 0 and blue at 255 gives (128, 0, 255). The mix replaces the whole chosen preview
// colour, so a system colour there becomes a fixed one. The slider, label and name passed in serve
// only to update the caption.
void frmTextConvColors::sliderChanged(QScrollBar* slider, QLabel* label, const QString& name) {
    const ColorValue mixed = ColorValue::rgb(hsRed->value(), hsGreen->value(), hsBlue->value());
    if (optBackground->isChecked())
        m_previewBackground = mixed;
    if (optText->isChecked())
        m_previewText = mixed;
    previewChanged();
    label->setText(name + QLatin1Char(' ') + NumberText(slider->value()));
}

// To be called after either preview colour changes, so that palette changes are followed while at
// least one of the two is a system colour, and no longer than that.
void frmTextConvColors::previewChanged() {
    m_palette->follow(m_previewBackground.isSystem() || m_previewText.isSystem());
    showPreview();
}

// Also the palette callback, so it only repaints and leaves the preview colours alone. The
// application's palette is fetched on each call, which is how a system colour takes its new value.
void frmTextConvColors::showPreview() {
    QPalette palette = txtColor->palette();
    const QPalette system = QApplication::palette();
    palette.setColor(QPalette::Base, m_previewBackground.resolved(system));
    palette.setColor(QPalette::Text, m_previewText.resolved(system));
    txtColor->setPalette(palette);
}

// A change needs a tick in both steps: Panel Background with Left Pane recolours only the left
// background. With either step left empty, OK just hides the window.
void frmTextConvColors::cmdOk_Click() {
    if (chkBack->isChecked())
        ChangeBackgroundColor();
    if (chkTxt->isChecked())
        ChangeTextColor();
    hide();
}

// The value itself is handed over, not the resolved colour, so a system colour reaches the pane as
// one.
void frmTextConvColors::ChangeBackgroundColor() {
    if (chkLeftPane->isChecked())
        m_leftPane.setBackgroundValue(m_previewBackground);
    if (chkRightPane->isChecked())
        m_rightPane.setBackgroundValue(m_previewBackground);
}

void frmTextConvColors::ChangeTextColor() {
    if (chkLeftPane->isChecked())
        m_leftPane.setTextValue(m_previewText);
    if (chkRightPane->isChecked())
        m_rightPane.setTextValue(m_previewText);
}

void frmTextConvColors::closeEvent(QCloseEvent* event) {
    // The close box discards the window; the next opening makes a new one.
    event->accept();
    // Marks the window at once, so liveWindow no longer returns it, but leaves the deletion to the
    // event loop because this handler is still running on the object.
    discardWindow(this);
}

// A plain QWidget has no Escape handling of its own, unlike a QDialog. Keys get here when the
// focused control has not used them.
void frmTextConvColors::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button, so Escape and Cancel stay the same action whatever is connected
        // to it.
        cmdCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
