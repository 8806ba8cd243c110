#pragma once

#include <QObject>
#include <functional>

// Calls back when the application's palette changes, but only while a system colour shows: a
// window showing fixed colours stays off the path that every event of the application takes.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QObject* parent, std::function<void()> changed);
    // Whether a system colour shows now, so that palette changes matter.
    void follow(bool systemColorShows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_changed;
};
