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

// Opens a single-instance window: the one that is live, or a new one made for its owner, shown
// without being modal and in front of the others.
template <typename Window, typename Owner>
Window* openWindow(QPointer<Window>& window, Owner* owner) {
    if (!liveWindow(window))
        window = new Window(owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window.data();
}
