#pragma once

#include <QPlainTextEdit>
#include <QTimer>

// The chooser's status line: a disabled multi-line text box. Its text changes on every file
// operation, usually just before the chooser hides, so the box lays the new text out only when
// it is on screen and control is back in the event loop, or when it is next shown.
class StatusBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit StatusBox(QWidget* parent = nullptr);

    QString statusText() const { return m_text; }
    void setStatusText(const QString& text);
    void appendStatusText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleLayout();
    void layOut();

    QString m_text;
    bool m_pending = false;
    QTimer m_layoutTimer;
};
