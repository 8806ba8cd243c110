#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QList>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWidget>

// Drives any window of the program as a user does: finds a control by its name, clicks it, and
// walks the focus chain with the keyboard alone.
namespace drive {

// The control of that name in the window, or else in any other window of the program; a test
// that names a control that does not exist stops at once.
template <typename T = QWidget> T* control(QWidget* window, const char* name) {
    const QString wanted = QString::fromLatin1(name);
    T* found = window->findChild<T*>(wanted);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!found && top != window)
            found = top->findChild<T*>(wanted);
    if (!found)
        qFatal("no control %s", name);
    return found;
}

inline void click(QWidget* window, const char* name) {
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}

// What a file manager's drag holds besides the files' URLs: nothing, or their paths as text.
enum class DragText { None, Paths };

// Drags the files onto the pane and drops them there as a file manager does; true when the pane
// took both the drag and the drop.
inline bool dropFiles(QAbstractScrollArea* pane, const QStringList& paths,
                      DragText text = DragText::None) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    if (text == DragText::Paths)
        data.setText(paths.join('\n'));
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->viewport(), &dropped);
    return enter.isAccepted() && dropped.isAccepted();
}

// Presses Tab (or Shift+Tab) the given number of times in the active window, starting where
// the focus is, and gives the name of each control the focus lands on.
inline QStringList tabWalk(int presses, bool backwards = false) {
    QStringList visited;
    for (int i = 0; i < presses; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from)
            break;
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* to = QApplication::focusWidget();
        visited << (to ? to->objectName() : QStringLiteral("(none)"));
    }
    return visited;
}

// The window's focus chain as Tab follows it, from `start` on: the names of the first `count`
// controls that take the focus, skipping unnamed inner widgets and, unless asked for, controls
// hidden in the window.
inline QStringList focusChain(const QWidget* start, qsizetype count, bool hiddenToo = false) {
    QStringList names;
    const QWidget* window = start->window();
    const QWidget* w = start;
    auto skipped = [&](const QWidget* candidate) {
        return candidate->objectName().isEmpty() || candidate->focusPolicy() == Qt::NoFocus ||
               (!hiddenToo && !candidate->isVisibleTo(window));
    };
    while (names.size() < count) {
        names << w->objectName();
        do
            w = w->nextInFocusChain();
        while (w != start && skipped(w));
        if (w == start)
            break;
    }
    return names;
}

// A control's font is the size its layout table gives, or smaller only where the caption would
// not fit the control at that size; then it is as large as fits, to a quarter point.
inline bool fontFitsTable(const QWidget* w, double points, const QStringList& texts, int width) {
    const double actual = w->font().pointSizeF();
    if (qFuzzyCompare(actual, points))
        return true;
    auto fitsAt = [&](double size) {
        QFont font = w->font();
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        for (const QString& text : texts)
            if (metrics.horizontalAdvance(text) > width)
                return false;
        return true;
    };
    return actual < points && !fitsAt(points) && fitsAt(actual) && !fitsAt(actual + 0.25);
}

} // namespace drive
