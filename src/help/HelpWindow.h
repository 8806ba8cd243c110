#pragma once

#include "base/Expected.h"

#include <QWidget>

class FileLayer;
class QPlainTextEdit;
class QPushButton;

// What sets one help window apart from the other.
struct HelpWindowLayout {
    const char* objectName;
    QString caption;
    int width, height;       // twips
    int left = -1, top = -1; // twips from the screen's corner; -1: the system's default place
    int textLeft, textTop, textWidth, textHeight;
    const char* buttonName;
    QString buttonCaption;
    int buttonLeft, buttonTop;
    bool focusOnButton;
    QString fileName;
};

// A window that shows one help file in an editable, wrapping text box: the file of the current
// directory, or else the one in the installed data folder beside the program. The file is read
// once, through the file layer, when the window is made; its button hides the window, and its
// close box, Escape and Ctrl+W discard it. When neither file can be read, the error is shown and
// the window is not.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(QWidget* owner, const HelpWindowLayout& layout, FileLayer& files);

    QPlainTextEdit* txtHelp = nullptr;
    QPushButton* button() const { return m_button; }

    // The text of a help file, or why it cannot be opened or read, in the file system's words.
    // CR LF, lone CR and lone LF each end a line.
    static Expected<QString, QString> readHelpFile(FileLayer& files, const QString& fileName);
    // The installed data folder: ../share/textconvert, or as installed, from the program's
    // own folder.
    static QString installedDataFolder();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_button = nullptr;
    bool m_unreadable = false;
};
