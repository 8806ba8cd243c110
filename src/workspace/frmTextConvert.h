#pragma once

#include "chooser/ChooserHost.h"
#include "io/DocumentService.h"
#include "workspace/PaneConversion.h"
#include "workspace/ScreenSource.h"

#include <QMainWindow>
#include <QPointer>

class BytePane;
class FileLayer;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class frmFindSave;
class frmTextConvColors;
class frmHelp;
class frmAbout;
class frmScreen;
class frmDocument;
class QStatusBar;

// The main window: the ASCII pane on the left, the PETSCII pane on the right, their count labels,
// the conversion, file, clear and count buttons and the menu bar. It owns every other window,
// and gives each that touches files the file layer it was given.
class frmTextConvert : public QMainWindow, public ChooserHost, public ScreenSource {
    Q_OBJECT
public:
    explicit frmTextConvert(FileLayer& files, QWidget* parent = nullptr);
    ~frmTextConvert() override;

    // The chooser, made hidden when it is first needed: by its commands, a file dropped or given
    // on the shell, or a caller.
    frmFindSave* findSave();
    // The other windows exist from their first opening until their close box discards them.
    frmTextConvColors* colorsWindow() const;
    frmHelp* helpWindow() const;
    frmAbout* aboutWindow() const;
    frmScreen* screenWindow() const;
    frmDocument* documentWindow() const;

    QLabel* Label1 = nullptr;
    QLabel* lblASCIIBytes = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblPETBytes = nullptr;
    BytePane* txtLeftPane = nullptr;
    BytePane* txtRightPane = nullptr;
    QPushButton* cmdFromSEQ = nullptr;
    QPushButton* cmdToSEQ = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* cmdClearLeft = nullptr;
    QPushButton* cmdClearAll = nullptr;
    QPushButton* cmdClearRight = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* cmdPaneBytes = nullptr;
    QCheckBox* chkWPConvert = nullptr;
    // Below the client area: what the last document read was ("geoWrite V2.0 document, 58
    // pages; 2 pictures not shown"), whole.
    QStatusBar* staMain = nullptr;
    QLabel* lblStatus = nullptr;

    QMenu* File = nullptr;
    QMenu* Prefs = nullptr;
    QMenu* Font = nullptr;
    QAction* mnuColors = nullptr;
    QAction* mnuNamedCodes = nullptr;
    QAction* FontLeft = nullptr;
    QAction* FontRight = nullptr;
    QAction* FSLeftPane = nullptr;
    QAction* FSRightPane = nullptr;
    QAction* mnuScreen = nullptr;
    QAction* mnuListBasic = nullptr;
    QAction* mnuMakeBasic = nullptr;
    QAction* mnuOpenUnicode = nullptr;
    QAction* mnuOpenDocument = nullptr;
    QAction* PrintFile = nullptr;
    QAction* mnuSep1 = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuSpace = nullptr;
    QAction* Help = nullptr;
    QAction* mnuAbout = nullptr;

    // Files named on the command line, relative to the current folder, opened as a drop on the
    // matching pane opens them: a SEQ, PRG or USR file, or a path into a disk image, into the
    // PETSCII pane, any other into the ASCII pane. A disk image (or a tape or an archive) opens
    // the chooser inside it, as "Open PETASCII/SEQ", over the other files' panes; it is never
    // opened as text.
    void openFromShell(const QStringList& paths);

    // What the chooser reaches of the main window.
    QByteArrayView paneBytes(PaneSide side) const override;
    void replacePaneBytes(PaneSide side, QByteArrayView bytes) override;
    // The document's facts on the status line, and its pages in the document window.
    void documentRead(const Location& where, Document document, const QString& facts,
                      const QString& pageFacts) override;
    void chooserDone() override;
    // The Commodore screen shows the right pane.
    QByteArrayView screenBytes() const override;
    // The folder of the file the right pane came from, else the chooser's remembered folder,
    // else the home folder.
    QString pictureFolder() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void placeWindow();
    // The status line's text, on as many lines as it takes.
    void showStatus(const QString& text);
    void fitStatusLine();
    void connectCommands();
    void runLoadStep();

    PaneNotation notation() const;
    void cmdToSEQ_Click();
    void cmdFromSEQ_Click();
    void cmdPaneBytes_Click();
    void cmdClearLeft_Click();
    void cmdClearRight_Click();
    void cmdClearAll_Click();
    void chkWPConvert_Click();
    void PrintFile_Click();
    void exitProgram();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void showColors();
    void showHelp();
    void showAbout();
    void showScreen();
    // File > Open Document...: the chooser, for a document's pages alone.
    void openDocument();
    // Files dropped on a pane: the first opens as the pane's open command opens a file.
    void openDropped(PaneSide side, const QStringList& paths);
    // The chooser, as "Open PETASCII/SEQ", inside a disk image.
    void openImageInChooser(const QString& image);
    void openUnicodeText();
    // The pane's bytes came from no file the chooser read.
    void paneFromNoFile(PaneSide side);

    FileLayer& m_files;
    DocumentService m_documents;
    frmFindSave* m_findSave = nullptr;
    QPointer<frmTextConvColors> m_colors;
    QPointer<frmHelp> m_help;
    QPointer<frmAbout> m_about;
    QPointer<frmScreen> m_screen;
    QPointer<frmDocument> m_documentWindow;
    // The folder of the file the right pane was last opened from; empty when its bytes came
    // from no file. A file dropped or given on the shell names it before it is read.
    QString m_rightPaneFolder;
    QString m_openingFolder;
};
