/*
 * Works out how much of a stream has arrived at a given time and builds the screens that show it.
 * Progress is computed from the whole time since the start and not added up step by step, so
 * rounding does not pile up and a late step hands out all it missed.
 */
#include "convert/ScreenPlay.h"

#include <algorithm>

namespace {

constexpr int kBitsPerByte = 10;
constexpr int kDrawnBytesPerFrame = CommodoreScreen::kColumns * CommodoreScreen::kStartRows;
constexpr int kFramesPerSecond = 60;
constexpr qint64 kBlinkMs = 1000 / 3;

} // namespace

int bytesPerSecond(PlaySpeed speed) {
    switch (speed) {
    case PlaySpeed::Baud300:
        return 300 / kBitsPerByte;
    case PlaySpeed::Baud1200:
        return 1200 / kBitsPerByte;
    case PlaySpeed::Baud2400:
        return 2400 / kBitsPerByte;
    case PlaySpeed::Baud9600:
        return 9600 / kBitsPerByte;
    case PlaySpeed::AsFastAsDrawn:
        break;
    }
    return kDrawnBytesPerFrame * kFramesPerSecond;
}

qsizetype bytesArrivedBy(PlaySpeed speed, qint64 elapsedMs) {
    // Multiplying before dividing keeps the slow speeds exact: at 30 bytes a second, 33 ms give 0
    // bytes and 34 ms give 1.
    return qsizetype(std::max<qint64>(0, elapsedMs) * bytesPerSecond(speed) / 1000);
}

CommodoreScreen startScreenOf(QByteArrayView stream, const ScreenLook& look) {
    return CommodoreScreen(startSetOf(look.set, stream), look.background, look.border);
}

CommodoreScreen screenAfter(QByteArrayView stream, qsizetype count, const ScreenLook& look) {
    CommodoreScreen screen = startScreenOf(stream, look);
    screen.print(stream.first(std::clamp<qsizetype>(count, 0, stream.size())));
    return screen;
}

ScreenPlay::ScreenPlay(QByteArray stream, PlaySpeed speed)
    : m_stream(std::move(stream)), m_speed(speed) {}

QByteArrayView ScreenPlay::arrivedBy(qint64 elapsedMs) {
    const qsizetype from = m_handedOut;
    // The lower bound makes a time earlier than the last one give an empty view instead of taking
    // bytes back.
    m_handedOut = std::clamp(bytesArrivedBy(m_speed, elapsedMs), from, m_stream.size());
    return QByteArrayView(m_stream).sliced(from, m_handedOut - from);
}

bool ScreenPlay::cursorShownAt(qint64 elapsedMs) {
    // One phase is 333 ms: shown from 0 to 332, hidden from 333 to 665, shown again from 666.
    return (std::max<qint64>(0, elapsedMs) / kBlinkMs) % 2 == 0;
}
