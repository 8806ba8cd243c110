// The four readers and writers and the Word Writer 5 import that the chooser's Done runs. Each
// takes the lowest free file channel, works under the hourglass and closes the channel before it
// returns. When the file system refuses a step, nothing in the panes changes, an existing file
// stays as it was, and the user is told.
#include "convert/WW5Filter.h"
#include "files/ChosenDirectory.h"
#include "files/DirectoryList.h"
#include "files/SaveExtension.h"
#include "files/StatusBox.h"
#include "files/frmFindSave.h"
#include "platform/FileLayer.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "workspace/BytePane.h"
#include "workspace/CountCaption.h"
#include "workspace/frmTextConvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The most a reader takes from a file: one buffer of 32767 characters.
constexpr qint64 kReadBufferSize = 32767;

bool writeWithLineEnd(FileLayer& files, int channel, const QString& path, QByteArrayView text) {
    if (!files.openForOutput(channel, path))
        return false;
    if (!files.write(channel, text) || !files.write(channel, QByteArrayView("\r\n", 2))) {
        files.abandon(channel);
        return false;
    }
    return files.close(channel);
}

std::optional<QByteArray> readFirstBuffer(FileLayer& files, int channel) {
    std::optional<QByteArray> bytes = files.read(channel, 0, kReadBufferSize);
    if (!bytes) {
        files.abandon(channel);
        return std::nullopt;
    }
    if (!files.close(channel))
        return std::nullopt;
    return bytes;
}
} // namespace

// Runs one file operation under the hourglass; when it reports a refusal, the user is told once
// the pointer is back.
template <typename Operation> void frmFindSave::runFileOperation(Operation operation) {
    bool done = false;
    {
        WaitCursor wait;
        done = operation();
    }
    if (!done)
        showErrorMessage(this);
}

QString frmFindSave::chosenPath() const {
    return ChosenDirectory(Dir1->path()) + txtSave->text();
}

bool frmFindSave::writePane(const QString& path, const BytePane& pane) {
    FileLayer& files = fileLayer();
    return writeWithLineEnd(files, files.freeChannel(), path, pane.byteView());
}

std::optional<QByteArray> frmFindSave::readFile(const QString& path, bool statusShowsChannel) {
    FileLayer& files = fileLayer();
    const int channel = files.freeChannel();
    txtTmp->setStatusText(path);
    if (!files.openBinary(channel, path))
        return std::nullopt;
    if (statusShowsChannel)
        txtTmp->appendStatusText(QLatin1Char(' ') + NumberText(channel));
    return readFirstBuffer(files, channel);
}

void frmFindSave::subSaveASCII() {
    runFileOperation([this] {
        const QString extension = chkInclude->isChecked()
                                      ? saveExtensionFromBox(cboExtension->currentText())
                                      : QStringLiteral(".txt");
        return writePane(chosenPath() + extension, *m_main->txtLeftPane);
    });
}

void frmFindSave::subSaveSEQ() {
    runFileOperation([this] {
        const QString path =
            chosenPath() + (chkInclude->isChecked() ? QString() : QStringLiteral(".seq"));
        txtTmp->setStatusText(path);
        return writePane(path, *m_main->txtRightPane);
    });
}

void frmFindSave::subOpenASCII() {
    runFileOperation([this] {
        const auto bytes = readFile(chosenPath(), false);
        if (bytes)
            m_main->txtLeftPane->setBytes(*bytes);
        return bytes.has_value();
    });
}

void frmFindSave::subSmallFile() {
    runFileOperation([this] {
        const auto bytes = readFile(chosenPath(), true);
        if (bytes) {
            m_main->txtRightPane->setBytes(*bytes);
            m_main->lblPETBytes->setText(ByteCountCaption(m_main->txtRightPane->byteLength()));
        }
        return bytes.has_value();
    });
}

void frmFindSave::ConvertWW5() {
    if (txtSave->text().isEmpty()) {
        showMessage(this, QStringLiteral("You must first select a file"));
        return;
    }
    runFileOperation([this] {
        const QString path = chosenPath();
        const auto document = readFile(path, true);
        if (!document)
            return false;
        if (fileLayer().fileLength(path) > kReadBufferSize)
            showMessage(this, QStringLiteral("Only first 32K will be processed!"));
        m_main->txtRightPane->setBytes(filterWW5Document(*document));
        m_main->lblPETBytes->setText(ByteCountCaption(m_main->txtRightPane->byteLength()));
        return true;
    });
}
