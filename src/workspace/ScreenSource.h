#pragma once

#include <QByteArrayView>

// What the screen window shows: the bytes of the pane it follows. The owner tells the window
// when they change.
class ScreenSource {
public:
    virtual QByteArrayView screenBytes() const = 0;

protected:
    ~ScreenSource() = default;
};
