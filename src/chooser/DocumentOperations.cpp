// The four readers and writers and the Word Writer 5 import that the chooser's Done runs (the
// readers also for a file dropped on a pane). Each
// takes the lowest free file channel, works under the hourglass and closes the channel before it
// returns. When the file system refuses a step, nothing in the panes changes, an existing file
// stays as it was, and the user is told.
#include "chooser/DirectoryList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "convert/NumberText.h"
#include "convert/SaveExtension.h"
#include "convert/WW5Filter.h"
#include "io/ChosenDirectory.h"
#include "io/DocumentFiles.h"
#include "io/FileLayer.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Runs one file operation under the hourglass; when it reports a refusal, the user is told what
// and why once the pointer is back.
template <typename Operation> void frmFindSave::runFileOperation(Operation operation) {
    std::optional<FileRefusal> refused;
    {
        WaitCursor wait;
        refused = operation();
    }
    if (refused)
        showErrorMessage(this, refused->text());
}

QString frmFindSave::chosenPath() const {
    return ChosenDirectory(Dir1->path()) + txtSave->text();
}

std::optional<FileRefusal> frmFindSave::writePane(const QString& path, PaneSide side) {
    return writeDocument(fileLayer(), path, m_host.paneBytes(side));
}

DocumentRead frmFindSave::readFile(const QString& path, bool statusShowsChannel) {
    DocumentRead read = readDocumentStart(fileLayer(), path);
    QString status = path;
    if (statusShowsChannel && read.channel != 0)
        status += QLatin1Char(' ') + NumberText(read.channel);
    txtTmp->setStatusText(status);
    return read;
}

void frmFindSave::subSaveASCII() {
    runFileOperation([this] {
        const QString extension = chkInclude->isChecked()
                                      ? saveExtensionFromBox(cboExtension->currentText())
                                      : QStringLiteral(".txt");
        return writePane(chosenPath() + extension, PaneSide::Left);
    });
}

void frmFindSave::subSaveSEQ() {
    runFileOperation([this] {
        const QString path =
            chosenPath() + (chkInclude->isChecked() ? QString() : QStringLiteral(".seq"));
        txtTmp->setStatusText(path);
        return writePane(path, PaneSide::Right);
    });
}

void frmFindSave::subOpenASCII() {
    openIntoPane(PaneSide::Left, chosenPath());
}

void frmFindSave::subSmallFile() {
    openIntoPane(PaneSide::Right, chosenPath());
}

void frmFindSave::openIntoPane(PaneSide side, const QString& path) {
    runFileOperation([this, side, &path] {
        // The PETSCII pane's status line names the channel the file was read on.
        const DocumentRead read = readFile(path, side == PaneSide::Right);
        if (read.ok())
            m_host.replacePaneBytes(side, read.bytes);
        return read.refusal;
    });
}

void frmFindSave::ConvertWW5() {
    if (txtSave->text().isEmpty()) {
        showMessage(this, QStringLiteral("You must first select a file"));
        return;
    }
    importDocument(chosenPath());
}

void frmFindSave::importDocument(const QString& path) {
    runFileOperation([this, &path] {
        const DocumentRead document = readFile(path, true);
        if (!document.ok())
            return document.refusal;
        if (document.fileLength > kReadBufferSize)
            showMessage(this, QStringLiteral("Only first 32K will be processed!"));
        m_host.replacePaneBytes(PaneSide::Right, filterWW5Document(document.bytes));
        return std::optional<FileRefusal>();
    });
}
