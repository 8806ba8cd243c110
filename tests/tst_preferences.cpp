// Pane fonts through the Font menu and pane colours through the colour dialog, as a user sets
// them; fonts and colours are read back from the panes themselves.
#include "ModalAnswerer.h"
#include "WindowDriver.h"
#include "io/FileLayer.h"
#include "platform/LineShape.h"
#include "platform/Twips.h"
#include "prefs/FontAnswer.h"
#include "prefs/frmTextConvColors.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// What Scintilla draws the pane's text with.
quint32 paneBackground(BytePane* pane) {
    // Scintilla packs a colour with red in the low byte and blue in the third, so the result
    // compares directly with bgrOf() and ColorValue::bgr(), but not with QColor::rgb(), where red
    // and blue sit the other way round.
    return quint32(pane->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 0UL));
}
quint32 paneText(BytePane* pane) {
    // Without a lexer all of the text is in style 0.
    return quint32(pane->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0UL));
}
double paneSize(BytePane* pane) {
    // Scintilla gives the fractional size in hundredths of a point, so 12.5 points arrives as
    // 1250. Dividing by 100.0 rather than 100 keeps the half point that the font test relies on.
    return pane->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL,
                               QsciScintillaBase::STYLE_DEFAULT) /
           100.0;
}
QString paneFace(BytePane* pane) {
    // Scintilla is told no buffer length and writes the whole name with its terminator, so the
    // array must be longer than the longest face name in use. The zero fill leaves an empty string
    // if nothing is written.
    char face[128] = {};
    pane->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_DEFAULT,
                        face);
    return QString::fromLatin1(face);
}
// Puts red lowest, as Scintilla does. QColor(10, 200, 30) becomes 10 + 200 * 256 + 30 * 65536,
// which is 0x001EC80A.
quint32 bgrOf(const QColor& c) {
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}
} // namespace

// Each test drives a real main window through its menu actions and dialog widgets, then asks the
// panes what they now draw with. init() and cleanup() surround each test and each data row, so no
// pane colour, font or dialog state passes from one to the next. Application-wide settings do not
// get that treatment, and a test that changes one has to put it back.
class PreferencesTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    // Declared after fileLayer, which its constructor takes: members are destroyed in reverse
    // order, so the window goes before the layer it was given.
    std::unique_ptr<frmTextConvert> main;
    // Both pane pointers are taken from the window in init() and are not to be used once cleanup()
    // has destroyed it.
    BytePane* left = nullptr;
    BytePane* right = nullptr;

    // Goes through the menu action, so opening and reopening follow the user's path. After Ok or
    // Cancel it returns the same dialog as before, while after the close box it returns a new one;
    // tests compare the pointer to tell these apart.
    frmTextConvColors* openColors() {
        main->mnuColors->trigger();
        return main->colorsWindow();
    }
    void tick(QWidget* dialog, const char* name) { drive::click(dialog, name); }
    // Home takes the slider to its minimum and each step then adds one, so it lands on the value
    // only while the minimum is 0 and the single step is 1, as colourDialogLayout() checks. Moving
    // by actions instead of setValue() makes the dialog see each change on the way. With a slider
    // already at 0, a value of 0 changes nothing.
    void moveTo(QScrollBar* slider, int value) {
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        for (int i = 0; i < value; ++i)
            slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }

private slots:
    void init() {
        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
        left = main->txtLeftPane;
        right = main->txtRightPane;
    }
    void cleanup() { main.reset(); }

    void fontCommandsAskAndApplyToOnePane() {
        // Kept to show later that the left pane's commands leave the right pane alone. The
        // starting font is read rather than written out here, so the test does not depend on what
        // it is.
        const QString rightFace = paneFace(right);
        const double rightSize = paneSize(right);
        ModalAnswerer answerer;
        // An answer has to be queued before its command is triggered, because the question is
        // modal and is asked and answered inside trigger().
        answerer.answerInput("20");
        main->FSLeftPane->trigger();
        answerer.answerInput("1");
        main->FontLeft->trigger();
        QCOMPARE(answerer.seen.size(), 2);
        QCOMPARE(answerer.seen[0].text, QString("Enter a font size (5-40)"));
        QCOMPARE(answerer.seen[1].text,
                 QString("Enter Font: 1 Arial, 2 Courier New, 3 MS Sans Serif"));
        QCOMPARE(answerer.seen[1].title, QString("TextConvert"));
        QCOMPARE(paneFace(left), QString("Arial"));
        // The size was set before the face, so this also shows that choosing a face keeps the size
        // already chosen.
        QCOMPARE(paneSize(left), 20.0);
        QCOMPARE(left->paneFont().family(), QString("Arial"));
        QCOMPARE(paneFace(right), rightFace);
        QCOMPARE(paneSize(right), rightSize);

        // A size with a fraction must reach Scintilla unrounded. The face command that follows
        // must then keep 12.5 as well.
        answerer.answerInput("12.5");
        main->FSRightPane->trigger();
        QCOMPARE(paneSize(right), 12.5);
        answerer.answerInput("2");
        main->FontRight->trigger();
        QCOMPARE(paneFace(right), QString("Courier New"));
        QCOMPARE(paneSize(right), 12.5);
        QCOMPARE(paneFace(left), QString("Arial"));

        // Cancel and answers out of range change nothing.
        answerer.answerInput("3", false);
        // The queued text 3 would be a valid choice, so the cancel alone has to stop it. The size
        // after it, 4.9, is confirmed but lies just under the lower limit of 5.
        main->FontLeft->trigger();
        answerer.answerInput("4.9");
        main->FSLeftPane->trigger();
        QCOMPARE(paneFace(left), QString("Arial"));
        QCOMPARE(paneSize(left), 20.0);
        // An empty queue shows that both questions really were asked. Without this, a command that
        // did nothing at all would also leave the font unchanged.
        QCOMPARE(answerer.pending(), 0);
    }

    void colourDialogLayout() {
        frmTextConvColors* dialog = openColors();
        // The dialog is not modal, so trigger() returns while it is open and the test can go on to
        // work its controls.
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QString("Change Colors"));
        QCOMPARE(dialog->size(), QSize(629, 413));
        struct Row {
            const char* name;
            int l, t, w, h;
            const char* caption;
        };
        // Positions and sizes are in twips and go through twipsRect() before the comparison. A
        // null caption skips the text check, as for lblInfo, whose long text is compared after the
        // loop. The sliders' empty captions are compared with nothing, since a scroll bar matches
        // none of the three casts.
        const Row rows[] = {
            {"lblStep1", 0, 120, 3495, 495, "Step 1: Select background, Text, or Both"},
            {"chkBack", 120, 720, 1215, 495, "Panel Background"},
            {"chkTxt", 1440, 720, 1215, 495, "Panel Text"},
            {"lblStep2", 0, 1560, 3735, 375, "Step 2: Select Left Pane, Right Pane, or both."},
            {"chkLeftPane", 120, 2040, 1215, 495, "Left Pane"},
            {"chkRightPane", 1440, 2040, 1215, 495, "Right Pane"},
            {"lblColor", 4320, 240, 1575, 375, "Preview Colors"},
            {"txtColor", 4320, 720, 2055, 1335, "                   Text Color"},
            {"optBackground", 6720, 720, 1215, 495, "Background"},
            {"optText", 8160, 720, 855, 495, "Text"},
            {"lblRed", 1440, 2760, 1215, 255, "RED"},
            {"hsRed", 2880, 2760, 5175, 255, ""},
            {"lblGreen", 1440, 3240, 1215, 255, "GREEN"},
            {"hsGreen", 2880, 3240, 5175, 255, ""},
            {"lblBlue", 1440, 3720, 1215, 255, "BLUE"},
            {"hsBlue", 2880, 3720, 5175, 255, ""},
            {"lblInfo", 480, 4440, 3255, 1575, nullptr},
            {"cmdOk", 4320, 4560, 1215, 495, "&Ok"},
            {"cmdCancel", 5640, 4560, 1215, 495, "&Cancel"},
        };
        for (const Row& row : rows) {
            QWidget* w = dialog->findChild<QWidget*>(row.name);
            QVERIFY2(w, row.name);
            QCOMPARE(w->geometry(), twipsRect(row.l, row.t, row.w, row.h));
            if (!row.caption)
                continue;
            if (auto* l = qobject_cast<QLabel*>(w))
                QCOMPARE(l->text(), QString(row.caption));
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                QCOMPARE(b->text(), QString(row.caption));
            if (auto* t = qobject_cast<QPlainTextEdit*>(w))
                QCOMPARE(t->toPlainText(), QString(row.caption));
        }
        QCOMPARE(dialog->lblInfo->text(),
                 QString("To adjust colors, follow steps 1-3 and then use the RED, GREEN, and "
                         "BLUE slides to adjust the color combinations. The preview box with "
                         "\"Text Color\" in the center will change as the slides are adjusted "
                         "showing the color combinations. Click OK and the colors will be "
                         "applied. Color changes apply until you exit the program."));
        // The third heading keeps its size and wraps within the window, above its options.
        QLabel* step3 = dialog->lblStep3;
        QCOMPARE(step3->text(), QString("Step 3: Select Background or Text to view changes:"));
        QCOMPARE(step3->font().pointSizeF(), 8.25);
        QVERIFY(step3->font().bold() && step3->font().italic() && step3->wordWrap());
        QCOMPARE(step3->x(), twipsRect(6840, 0, 0, 0).x());
        // Only bounds are checked, because the height that the wrapped heading needs depends on
        // the font. QRect::right() is the last column inside the rectangle, one less than x plus
        // width, hence the strict comparison with the dialog's width.
        QVERIFY(step3->y() >= 0 && step3->geometry().right() < dialog->width());
        QVERIFY(step3->geometry().bottom() < dialog->optBackground->y());
        // Lays the text out at the label's own width with ample height, which gives the space the
        // wrapped lines need. If that fits in the label, no line of the heading is cut off.
        const QRect wrapped =
            QFontMetrics(step3->font())
                .boundingRect(QRect(0, 0, step3->width(), 10000), Qt::TextWordWrap, step3->text());
        QVERIFY(wrapped.width() <= step3->width() && wrapped.height() <= step3->height());
        QVERIFY(!step3->geometry().intersects(dialog->lblColor->geometry()));
        QCOMPARE(dialog->txtColor->font().pointSizeF(), 13.5);
        QVERIFY(dialog->lblStep1->font().bold() && dialog->lblStep1->font().italic());
        // The range 0 to 255 lets a slider's value serve as a colour channel without scaling. The
        // page step equals the single step, so a click in the trough also moves by one.
        for (QScrollBar* s : {dialog->hsRed, dialog->hsGreen, dialog->hsBlue}) {
            QCOMPARE(s->orientation(), Qt::Horizontal);
            QCOMPARE(s->minimum(), 0);
            QCOMPARE(s->maximum(), 255);
            QCOMPARE(s->singleStep(), 1);
            QCOMPARE(s->pageStep(), 1);
            QCOMPARE(s->value(), 0);
        }
        QVERIFY(dialog->optBackground->isChecked());
        QCOMPARE(dialog->findChildren<LineShape*>().size(), 7);
        QCOMPARE(dialog->Line4->from(), twipsRect(3240, 120, 0, 0).topLeft());
        QCOMPARE(dialog->Line4->to(), twipsRect(3240, 1320, 0, 0).topLeft());

        // The Tab order differs from the order on screen: chkBack and chkTxt belong to step 1 at
        // the top left, yet receive the focus last.
        const QStringList order = {"txtColor",    "hsRed",        "hsGreen",       "hsBlue",
                                   "chkLeftPane", "chkRightPane", "optBackground", "optText",
                                   "cmdOk",       "cmdCancel",    "chkBack",       "chkTxt"};
        QCOMPARE(drive::focusChain(dialog->txtColor, order.size(), true), order);
    }

    // Colours are applied only where a kind and a pane are both ticked. Each row leaves at least
    // one of the two groups empty.
    void okWithoutKindOrPaneChangesNothing_data() {
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("no kind") << QStringList({"chkLeftPane", "chkRightPane"});
        QTest::newRow("no pane") << QStringList({"chkBack", "chkTxt"});
        QTest::newRow("nothing") << QStringList();
    }
    void okWithoutKindOrPaneChangesNothing() {
        QFETCH(QStringList, ticks);
        frmTextConvColors* dialog = openColors();
        // Mixes a green first, so there is a colour that would show in a pane if Ok applied it
        // wrongly.
        moveTo(dialog->hsGreen, 100);
        for (const QString& t : ticks)
            tick(dialog, t.toLatin1());
        tick(dialog, "cmdOk");
        QVERIFY(!dialog->isVisible());
        for (BytePane* pane : {left, right}) {
            // The panes' starting colours, with blue in the high byte: a blue of 192 with no red
            // or green, and white text.
            QCOMPARE(paneBackground(pane), quint32(0x00C00000));
            QCOMPARE(paneText(pane), quint32(0x00FFFFFF));
        }
    }

    void okBeforeAnySliderAppliesTheSystemColours() {
        frmTextConvColors* dialog = openColors();
        for (const char* t : {"chkBack", "chkTxt", "chkLeftPane"})
            tick(dialog, t);
        tick(dialog, "cmdOk");
        const QPalette system = QApplication::palette();
        QCOMPARE(paneBackground(left), bgrOf(system.color(QPalette::Base)));
        QCOMPARE(paneText(left), bgrOf(system.color(QPalette::Text)));
        // The pane must hold the system role itself and not just the number it has now, or it
        // could not follow the palette change below.
        QVERIFY(left->backgroundValue().isSystem() && left->textValue().isSystem());
        QCOMPARE(paneBackground(right), quint32(0x00C00000));

        // A system colour shows the toolkit's colour for its role, also when that changes.
        QPalette changed = system;
        changed.setColor(QPalette::Base, QColor(10, 200, 30));
        QApplication::setPalette(changed);
        QCOMPARE(paneBackground(left), bgrOf(QColor(10, 200, 30)));
        QCOMPARE(paneBackground(right), quint32(0x00C00000));
        // The application palette is shared by the tests in this process, so the saved one is put
        // back.
        QApplication::setPalette(system);
    }

    void slidersMixThePreview() {
        frmTextConvColors* dialog = openColors();
        const ColorValue textBefore = dialog->previewText();
        moveTo(dialog->hsRed, 255);
        QCOMPARE(dialog->previewBackground(), ColorValue::fromBgr(0x000000FF));
        QCOMPARE(dialog->previewText(), textBefore);
        QCOMPARE(dialog->lblRed->text(), QString("RED  255"));
        // A caption gains a number when its own slider moves, so the two sliders not yet touched
        // still show their plain names.
        QCOMPARE(dialog->lblGreen->text(), QString("GREEN"));
        QCOMPARE(dialog->txtColor->palette().color(QPalette::Base), QColor(255, 0, 0));
        moveTo(dialog->hsGreen, 128);
        QCOMPARE(dialog->lblGreen->text(), QString("GREEN  128"));
        QCOMPARE(dialog->previewBackground(), ColorValue::rgb(255, 128, 0));

        // Selecting Text changes nothing at once; the next move mixes all three into the text.
        tick(dialog, "optText");
        QCOMPARE(dialog->previewBackground(), ColorValue::rgb(255, 128, 0));
        QCOMPARE(dialog->previewText(), textBefore);
        // One step of blue alone gives the text 255, 128, 1, because red and green are read from
        // where their sliders stand, though they were last moved for the background.
        dialog->hsBlue->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(dialog->previewText(), ColorValue::rgb(255, 128, 1));
        QCOMPARE(dialog->lblBlue->text(), QString("BLUE  1"));
        QCOMPARE(dialog->previewBackground(), ColorValue::rgb(255, 128, 0));
        // Back to 0 reads with the blank a non-negative number carries.
        dialog->hsBlue->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(dialog->lblBlue->text(), QString("BLUE  0"));
    }

    void aDraggedThumbReportsOnceWhenReleased() {
        frmTextConvColors* dialog = openColors();
        // With the thumb held down the slider position changes twenty times, from 10 to 200, but
        // the value follows only on release. That depends on tracking being off for these sliders;
        // with tracking on, each position would be reported.
        QSignalSpy changes(dialog->hsRed, &QScrollBar::valueChanged);
        dialog->hsRed->setSliderDown(true);
        for (int v = 10; v <= 200; v += 10)
            dialog->hsRed->setSliderPosition(v);
        QCOMPARE(dialog->lblRed->text(), QString("RED"));
        QCOMPARE(dialog->previewBackground().isSystem(), true);
        dialog->hsRed->setSliderDown(false);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(dialog->lblRed->text(), QString("RED  200"));
        QCOMPARE(dialog->previewBackground(), ColorValue::rgb(200, 0, 0));
    }

    void allFourBoxesColourBothPanes() {
        frmTextConvColors* dialog = openColors();
        // Background is selected at first, so this mixes 0, 0, 50 into it. After the switch to
        // Text, red 30 joins the blue still standing at 50, which makes the text 30, 0, 50.
        moveTo(dialog->hsBlue, 50);
        tick(dialog, "optText");
        moveTo(dialog->hsRed, 30);
        for (const char* t : {"chkBack", "chkTxt", "chkLeftPane", "chkRightPane"})
            tick(dialog, t);
        tick(dialog, "cmdOk");
        for (BytePane* pane : {left, right}) {
            QCOMPARE(paneBackground(pane), ColorValue::rgb(0, 0, 50).bgr());
            QCOMPARE(paneText(pane), ColorValue::rgb(30, 0, 50).bgr());
        }
        // Reopened, the boxes are still ticked and a second OK applies the same again.
        left->setBackgroundValue(ColorValue::fromBgr(0));
        // The same pointer shows that Ok hides the dialog and keeps it. The left pane was set to
        // black just before, so the second Ok has something visible to replace.
        QCOMPARE(openColors(), dialog);
        QVERIFY(dialog->chkBack->isChecked() && dialog->chkRightPane->isChecked());
        tick(dialog, "cmdOk");
        QCOMPARE(paneBackground(left), ColorValue::rgb(0, 0, 50).bgr());
    }

    void cancelKeepsTheDialogAndChangesNoPane() {
        frmTextConvColors* dialog = openColors();
        tick(dialog, "chkBack");
        tick(dialog, "chkLeftPane");
        moveTo(dialog->hsGreen, 77);
        tick(dialog, "cmdCancel");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(paneBackground(left), quint32(0x00C00000));
        QCOMPARE(openColors(), dialog);
        // Cancel keeps the boxes, sliders and mixed preview as they were, and holds back only the
        // step that colours the panes.
        QCOMPARE(dialog->hsGreen->value(), 77);
        QCOMPARE(dialog->lblGreen->text(), QString("GREEN  77"));
        QCOMPARE(dialog->previewBackground(), ColorValue::rgb(0, 77, 0));
    }

    void theCloseBoxDiscardsTheDialog() {
        frmTextConvColors* dialog = openColors();
        tick(dialog, "chkTxt");
        tick(dialog, "chkRightPane");
        tick(dialog, "optText");
        moveTo(dialog->hsRed, 5);
        tick(dialog, "cmdOk");
        openColors();
        // Guards against a dangling pointer: the QPointer turns null when the dialog is deleted.
        // QTRY_VERIFY runs the event loop while it waits, so the deletion may come after close()
        // has returned. The plain dialog pointer must not be used from there on.
        QPointer<frmTextConvColors> watch(dialog);
        dialog->close();
        QTRY_VERIFY(watch.isNull());
        frmTextConvColors* fresh = openColors();
        QVERIFY(fresh);
        // The new dialog is recognised by its starting state and not by its address, since an
        // allocation may reuse the address of the deleted one.
        QVERIFY(!fresh->chkTxt->isChecked());
        QCOMPARE(fresh->hsRed->value(), 0);
        QCOMPARE(fresh->lblRed->text(), QString("RED"));
        QVERIFY(fresh->optBackground->isChecked());
        // Discarding the dialog does not undo what Ok applied earlier.
        QCOMPARE(paneText(right), ColorValue::rgb(5, 0, 0).bgr());
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included after it because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
