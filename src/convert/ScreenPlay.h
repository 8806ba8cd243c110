#pragma once

#include "convert/CommodoreScreen.h"
#include "convert/ScreenCharSet.h"

#include <QByteArray>
#include <QByteArrayView>

// The speeds a stream replays at: a serial line's rate at 10 bits a byte, or as fast as the
// screen is drawn, a screenful (1,000 bytes) each 60 Hz frame.
enum class PlaySpeed : std::uint8_t { Baud300, Baud1200, Baud2400, Baud9600, AsFastAsDrawn };

int bytesPerSecond(PlaySpeed speed);
// How many bytes have arrived `elapsedMs` after the start.
qsizetype bytesArrivedBy(PlaySpeed speed, qint64 elapsedMs);

// How a screen starts: its character set and its two colours.
struct ScreenLook {
    SetChoice set = SetChoice::Automatic;
    std::uint8_t background = CommodoreScreen::kBackground;
    std::uint8_t border = CommodoreScreen::kBorder;
};

// The empty screen a stream is printed to in a look; an automatic set is chosen from the whole
// stream, so a replay starts in the set the finished screen is shown in.
CommodoreScreen startScreenOf(QByteArrayView stream, const ScreenLook& look);
// The screen after the first `count` bytes of the stream (all of them when it is longer).
CommodoreScreen screenAfter(QByteArrayView stream, qsizetype count, const ScreenLook& look);

// A stream replayed from its start: each step hands out the bytes that have arrived since the
// last, to be printed into the screen that shows the replay.
class ScreenPlay {
public:
    ScreenPlay() = default;
    ScreenPlay(QByteArray stream, PlaySpeed speed);

    // The bytes that arrived after those already handed out, up to `elapsedMs` after the start.
    QByteArrayView arrivedBy(qint64 elapsedMs);
    qsizetype handedOut() const { return m_handedOut; }
    bool finished() const { return m_handedOut == m_stream.size(); }
    const QByteArray& stream() const { return m_stream; }

    // Whether the blinking cursor shows at a moment: on for a third of a second, then off, as
    // the C64's screen editor blinks it.
    static bool cursorShownAt(qint64 elapsedMs);

private:
    QByteArray m_stream;
    PlaySpeed m_speed = PlaySpeed::AsFastAsDrawn;
    qsizetype m_handedOut = 0;
};
