#pragma once

#include <QPointer>
#include <QWidget>

// Discards a window: hides it at once and deletes it when control is back in the event loop.
// Until then it still exists, so openers must not show it again: they ask liveWindow.
void discardWindow(QWidget* window);
bool isDiscarded(const QWidget* window);

template <typename Window> Window* liveWindow(const QPointer<Window>& window) {
    return window && !isDiscarded(window.data()) ? window.data() : nullptr;
}

// Opens a single-instance window: the one that is live, or a new one that make() builds, shown
// without being modal and in front of the others.
template <typename Window, typename Make>
Window* openWindowMadeBy(QPointer<Window>& window, Make make) {
    if (!liveWindow(window))
        window = make();
    window->show();
    window->raise();
    window->activateWindow();
    return window.data();
}

// The same for a window made for its owner alone.
template <typename Window, typename Owner>
Window* openWindow(QPointer<Window>& window, Owner* owner) {
    return openWindowMadeBy(window, [owner] { return new Window(owner); });
}
