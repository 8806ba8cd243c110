#pragma once

#include "base/Expected.h"
#include "chooser/ChooserHost.h"
#include "chooser/CutPanes.h"
#include "chooser/ImageVisit.h"
#include "document/GermanLetters.h"
#include "io/Location.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class DirectoryList;
struct DocumentFormat;
class DocumentService;
class DriveList;
class FileList;
class LineShape;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class StatusBox;
class frmFindSave_Help;

// What Done does.
enum class ChooserMode {
    None,
    SaveASCII,
    SaveSEQ,
    OpenSEQ,
    OpenASCII,
    ImportDocument,
    OpenDocument
};

// The program's own file chooser. Created hidden by the main window's load step, configured and
// shown by the four file buttons, and never destroyed before the main window. Done runs the
// operation of its mode through the document service, then resets and hides the chooser. It reaches
// the panes only through its host, and files only through the service's file layer.
class frmFindSave : public QWidget {
    Q_OBJECT
public:
    // A tool window of the owner, serving the host with the owner's document service.
    frmFindSave(QWidget* owner, ChooserHost& host, const DocumentService& documents);
    ~frmFindSave() override;

    // Shows the chooser set up for a mode: its title, hint and controls; None shows nothing.
    void configure(ChooserMode mode);
    // The four file buttons of the main window; an open of the PETSCII pane imports a word
    // processor document when the main window's import box is ticked.
    void configureSaveASCII() { configure(ChooserMode::SaveASCII); }
    void configureSaveSEQ() { configure(ChooserMode::SaveSEQ); }
    void configureOpenASCII() { configure(ChooserMode::OpenASCII); }
    void configureOpenSEQ(bool importDocument) {
        configure(importDocument ? ChooserMode::ImportDocument : ChooserMode::OpenSEQ);
    }
    // File > Open Document...: a word-processor document read for its pages alone, the panes
    // left as they are. With no word processor chosen, GeoWrite is.
    void configureOpenDocument();

    // The pane's bytes no longer come from the file it was read from: a cut read of it is
    // forgotten, so that no save asks about bytes the pane never held.
    // The ASCII pane no longer holds an imported document either.
    void forgetCut(PaneSide side) {
        m_cuts.forget(side);
        if (side == PaneSide::Left)
            m_imported.reset();
    }

    // The extension box's entries, as the main window's load step gives them; the box is
    // fitted to them when the chooser first shows.
    void fillExtensionList(const QStringList& entries, int current);
    // The entries the main window's load step gives: every file, the text and SEQ files, and at
    // its index the pattern of each word-processor option.
    static QStringList extensionEntries();

    // Enters a folder, disk image or archive in the directory list, as a double-click on it
    // does; the reason, with the list where it was, when it cannot be entered.
    Expected<void, QString> enterFolder(const QString& path);
    // Opens a place into a pane as Done opens a chosen file, or imports it as a Word Writer 5
    // document into the PETSCII pane, with the same hourglass, status line and refusals; the
    // refusals are told over `window`. For a file dropped on a pane or given to the program.
    void openPlace(QWidget* window, PaneSide side, const Location& where, bool importDocument);

    // The mode as the hidden box txtUtilBox shows it: "1" to "6" while a mode is set, "0" while
    // Done runs without a name, nothing once Done has run.
    QString FindSaveMode() const;
    ChooserMode mode() const { return m_mode; }
    frmFindSave_Help* helpWindow() const;

    const DocumentService& documents() const { return m_documents; }

    QLabel* lblFiles = nullptr;
    FileList* File1 = nullptr;
    QLabel* lblDirectories = nullptr;
    QLabel* lblDir = nullptr;
    DirectoryList* Dir1 = nullptr;
    QLabel* lblSave = nullptr;
    QLineEdit* txtSave = nullptr;
    QLabel* lblDrive = nullptr;
    DriveList* Drive1 = nullptr;
    StatusBox* txtTmp = nullptr;
    QLineEdit* txtUtilBox = nullptr;
    QCheckBox* chkInclude = nullptr;
    QComboBox* cboExtension = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdCancel = nullptr;
    LineShape* Line1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QPushButton* cmdHelp = nullptr;
    QLabel* lblGerman = nullptr;
    QComboBox* cboGerman = nullptr;

    // Whether geoWrite documents are read with German letters, as the choice beside the
    // GeoWrite option says (kept in the settings store).
    GermanLetters germanLetters() const;

    // The operations Done runs, by mode.
    void subSaveASCII();
    void subSaveSEQ();
    void subSmallFile();
    void subOpenASCII();
    void ConvertWW5();
    // The word-processor import of the chosen option other than Word Writer 5.
    void importDocument(const DocumentFormat& format);
    // Open Document's Done: the chosen document's pages shown.
    void openDocument();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape is the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    // The extension box's entries are fitted to it the first time the chooser shows.
    void showEvent(QShowEvent* event) override;
    // A visit to a disk image ends when the chooser is hidden.
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    // The directory list starts in the folder it was last in, when that can still be entered.
    void enterRememberedFolder();
    void connectRules();
    void runLoadRule();

    // The one place the mode changes; the hidden box is written with it and never read back.
    void setMode(ChooserMode mode, const QString& shown);
    void cmdDone_Click();
    void cmdCancel_Click();
    // What Done's reset and Cancel both do: no hint, name box disabled, extension box hidden.
    void closeNameControls();
    void cmdHelp_Click();
    void Drive1_Change(const QString& drive);
    void Dir1_Change();
    // A folder, drive or image that cannot be entered: the error with the path and the reason.
    void showFolderRefusal(const QString& path, const QString& reason);
    void File1_Click(const QString& name);
    void applyPatternRule();
    // The chosen directory and the name box, and a suffix: the place every operation works
    // on. In a disk image it is the entry as this visit listed it.
    Location chosenPlace(const QString& suffix = QString());
    // Opens or imports a place into a pane, remembering a file that was cut.
    void openFrom(QWidget* window, PaneSide side, const Location& where);
    void importDocumentFrom(QWidget* window, const Location& where);
    // Saves a pane at a place, asking first when that is the cut file the pane was read from;
    // the status box names the place written.
    void saveTo(PaneSide side, const Location& where);

    ChooserHost& m_host;
    const DocumentService& m_documents;
    ImageVisit m_visit;
    CutPanes m_cuts;
    ChooserMode m_mode = ChooserMode::None;
    QButtonGroup* m_options = nullptr;
    QPointer<frmFindSave_Help> m_help;
    bool m_extensionsFitted = true;
    // The files the list shows inside an image by their type, or none while it goes by its
    // pattern.
    bool (*m_listedAs)(const Container::Entry&) = nullptr;
    // Where the document the ASCII pane was imported from lies, while the pane holds it: Save
    // ASCII starts beside it (beside the disk image it is in), with its name.
    std::optional<Location> m_imported;
};
