#pragma once

#include <QByteArrayView>
#include <QString>

// What the screen window shows: the bytes of the pane it follows. The owner tells the window
// when they change.
class ScreenSource {
public:
    virtual QByteArrayView screenBytes() const = 0;
    // The folder a picture of the screen is first offered in; empty leaves it to the dialog.
    virtual QString pictureFolder() const { return {}; }

protected:
    ~ScreenSource() = default;
};
