// Every window can be worked with the keyboard alone: Tab and Shift+Tab walk every control that
// takes the focus and come back to where they started, multi-line boxes included, and Ctrl+Tab
// types a tab character where text can be typed.
#include "ModalAnswerer.h"
#include "WindowDriver.h"
#include "chooser/DriveList.h"
#include "chooser/frmFindSave.h"
#include "help/frmFindSave_Help.h"
#include "help/frmHelp.h"
#include "io/FileLayer.h"
#include "prefs/frmTextConvColors.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The controls of a window that Tab may land on.
QSet<QString> focusable(QWidget* window) {
    QSet<QString> names;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith("qt_"))
            names.insert(w->objectName());
    return names;
}

void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}
} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
    FileLayer fileLayer;
    std::unique_ptr<frmTextConvert> main;

    // From the start control, Tab walks round every focusable control back to the start, and
    // Shift+Tab walks the same round the other way. A group of option buttons is one stop, as
    // the arrow keys move within it.
    void walkRound(QWidget* window, QWidget* start, const QStringList& order = {}) {
        activate(window);
        start->setFocus();
        QCOMPARE(QApplication::focusWidget(), start);
        QStringList forward;
        while (forward.size() < 100 && (forward.isEmpty() || forward.last() != start->objectName()))
            forward += drive::tabWalk(1);
        QVERIFY2(forward.last() == start->objectName(), qPrintable(forward.join(' ')));
        if (!order.isEmpty())
            QCOMPARE(forward, order);
        const QSet<QString> visited(forward.begin(), forward.end());
        for (const QString& name : focusable(window))
            if (!qobject_cast<QRadioButton*>(window->findChild<QWidget*>(name)))
                QVERIFY2(visited.contains(name), qPrintable(name + " is never reached"));
        // Backwards the same controls come in the opposite order.
        QStringList backward = drive::tabWalk(int(forward.size()), true);
        QCOMPARE(backward.last(), start->objectName());
        backward.removeLast();
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, forward.mid(0, forward.size() - 1));
    }

private slots:
    void init() {
        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
    }
    void cleanup() { main.reset(); }

    void theMainWindowFromAPane() {
        walkRound(main.get(), main->txtLeftPane,
                  {"txtRightPane", "cmdFromSEQ", "cmdToSEQ", "cmdExit", "Command5", "Command3",
                   "cmdClearLeft", "cmdClearAll", "cmdClearRight", "Command4", "Command6",
                   "cmdPaneBytes", "chkWPConvert", "txtLeftPane"});
        QCOMPARE(main->txtLeftPane->byteLength(), 0);
        QCOMPARE(main->txtRightPane->byteLength(), 0);
        main->txtRightPane->setFocus();
        QTest::keyClick(main->txtRightPane, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(main->txtRightPane->bytes(), QByteArray("\t"));
        QCOMPARE(QApplication::focusWidget(), main->txtRightPane);
    }

    void theChooserInEveryMode() {
        for (const char* button : {"Command3", "Command4", "Command5", "Command6"}) {
            drive::click(main.get(), button);
            frmFindSave* chooser = main->findSave();
            walkRound(chooser, chooser->Drive1);
            drive::click(chooser, "cmdCancel");
        }
    }

    void theColorDialogFromItsPreview() {
        main->mnuColors->trigger();
        frmTextConvColors* colors = main->colorsWindow();
        QVERIFY(colors);
        walkRound(colors, colors->txtColor);
        colors->txtColor->setFocus();
        const QString before = colors->txtColor->toPlainText();
        QTest::keyClick(colors->txtColor, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(colors->txtColor->toPlainText().size(), before.size() + 1);
    }

    void theHelpWindowsFromTheirText() {
        // A help window opens only with its text: start where the shipped help files are.
        const QString data = qEnvironmentVariable("TEXTCONVERT_DATA_DIR");
        if (data.isEmpty())
            QSKIP("TEXTCONVERT_DATA_DIR names the folder of the shipped help files");
        const QString startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(data));
        const auto back = qScopeGuard([&] { QDir::setCurrent(startDir); });
        ModalAnswerer answerer;
        answerer.answerEverything([] { return std::optional<QString>(); });
        main->Help->trigger();
        frmHelp* help = main->helpWindow();
        QVERIFY(help);
        walkRound(help, help->txtHelp);
        drive::click(main.get(), "Command6");
        drive::click(main->findSave(), "cmdHelp");
        frmFindSave_Help* chooserHelp = main->findSave()->helpWindow();
        QVERIFY(chooserHelp);
        walkRound(chooserHelp, chooserHelp->txtHelp);
    }
};

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
