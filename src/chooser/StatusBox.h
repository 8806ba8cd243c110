#pragma once

#include <QPlainTextEdit>

// The chooser's status line: a disabled multi-line text box whose text is set at once, shown or
// hidden. Its disabled text keeps a readable contrast against its background.
class StatusBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit StatusBox(QWidget* parent = nullptr);

    QString statusText() const { return m_text; }
    void setStatusText(const QString& text);
    void appendStatusText(const QString& text);

private:
    QString m_text;
};
