#pragma once

#include "convert/CommodoreText.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ScreenPlay;
class ScreenSource;
struct ScreenLook;
enum class PlaySpeed : std::uint8_t;
enum class SetChoice : std::uint8_t;
class ScreenView;
class FileLayer;

// The Commodore screen: the bytes of a pane as a C64 prints them, in its colours and character
// sets, following the pane as it changes. One instance; its close box discards it.
class frmScreen : public QWidget {
    Q_OBJECT
public:
    // Its picture is saved through the file layer.
    frmScreen(QWidget* owner, const ScreenSource& source, FileLayer& files);
    ~frmScreen() override;

    // The source changed; the screen follows kFollowDelayMs later by the window's clock, once
    // for any number of changes.
    void sourceChanged();
    // Shows the source once the delay after its first change not yet shown has passed by the
    // clock, as the follow timer runs it; before that it waits again for the rest.
    void followIfDue();
    // Shows the source's bytes now; a replay stops.
    void refresh();
    // The set the screen starts in: the one chosen, or with "Automatic" the one the source's
    // bytes suggest.
    CharSet startSet() const;
    SetChoice setChoice() const;
    ScreenLook look() const;

    // Replays the source's bytes from the start at the chosen speed, each frame drawing those
    // that have arrived, the cursor blinking; stopping (or the end) shows the whole screen.
    void play();
    void stopPlaying();
    bool isPlaying() const { return m_play != nullptr; }
    // One frame of the replay, as the frame timer runs it.
    void playFrame();
    // The clock the replay and the follow run by, in milliseconds; a test sets its own. A change
    // waiting to be shown is timed from now by the new clock.
    void setClock(std::function<qint64()> clock);
    PlaySpeed playSpeed() const;

    ScreenView* picScreen = nullptr;
    QRadioButton* optAuto = nullptr;
    QRadioButton* optUpper = nullptr;
    QRadioButton* optLower = nullptr;
    QPushButton* cmdCopyUnicode = nullptr;
    QPushButton* cmdCopyPicture = nullptr;
    QPushButton* cmdSavePicture = nullptr;
    QLabel* lblBackground = nullptr;
    QComboBox* cboBackground = nullptr;
    QLabel* lblBorder = nullptr;
    QComboBox* cboBorder = nullptr;
    QLabel* lblSpeed = nullptr;
    QComboBox* cboSpeed = nullptr;
    QPushButton* cmdPlay = nullptr;

    // The screen as a picture, one pixel per screen pixel, with its border; a null image when
    // there is no memory for it.
    QImage picture() const;

    // How long after a change the screen follows: typing in the pane never waits for it.
    static constexpr int kFollowDelayMs = 50;
    // A replay draws at most once a frame of a 60 Hz display.
    static constexpr int kFrameMs = 16;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape, Ctrl+W and F5 close the window as its close box does.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void copyUnicode();
    void copyPicture();
    void savePicture();
    void colorsChosen();
    void showChosenSet(CharSet set);
    const ScreenSource& m_source;
    FileLayer& m_files;
    QTimer m_follow;
    QTimer m_frame;
    QElapsedTimer m_monotonic;
    std::function<qint64()> m_clock;
    qint64 m_playStart = 0;
    bool m_changeWaits = false;
    qint64 m_changedAt = 0; // by m_clock, while a change waits
    std::unique_ptr<ScreenPlay> m_play;
};
