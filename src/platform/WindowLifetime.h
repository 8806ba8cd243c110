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
