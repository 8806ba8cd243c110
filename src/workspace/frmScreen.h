#pragma once

#include "convert/CommodoreText.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class QPushButton;
class QRadioButton;
class ScreenSource;
class ScreenView;

// The Commodore screen: the bytes of a pane as a C64 prints them, in its colours and character
// sets, following the pane as it changes. One instance; its close box discards it.
class frmScreen : public QWidget {
    Q_OBJECT
public:
    frmScreen(QWidget* owner, const ScreenSource& source);

    // The source changed; the screen follows shortly, once for any number of changes.
    void sourceChanged();
    // Shows the source's bytes now.
    void refresh();
    CharSet startSet() const;

    ScreenView* picScreen = nullptr;
    QRadioButton* optUpper = nullptr;
    QRadioButton* optLower = nullptr;
    QPushButton* cmdCopyUnicode = nullptr;
    QPushButton* cmdCopyPicture = nullptr;
    QPushButton* cmdSavePicture = nullptr;

    // The screen as a picture, one pixel per screen pixel, with its border; a null image when
    // there is no memory for it.
    QImage picture() const;

    // How long after a change the screen follows: typing in the pane never waits for it.
    static constexpr int kFollowDelayMs = 50;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void copyUnicode();
    void copyPicture();
    void savePicture();
    const ScreenSource& m_source;
    QTimer m_follow;
};
