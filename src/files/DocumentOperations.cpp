// The four readers and writers and the Word Writer 5 import that the chooser's Done runs. Each
// takes the lowest free file channel, works under the hourglass and closes the channel before it
// returns. When the file system refuses a step, nothing in the panes changes, an existing file
// stays as it was, and the user is told.
#include "convert/WW5Filter.h"
#include "files/SaveExtension.h"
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
#include <QPlainTextEdit>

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

void frmFindSave::subSaveASCII() {
    FileLayer& files = fileLayer();
    const int channel = files.freeChannel();
    bool written = false;
    {
        WaitCursor wait;
        const QString extension = chkInclude->isChecked()
                                      ? saveExtensionFromBox(cboExtension->currentText())
                                      : QStringLiteral(".txt");
        const QString path = chosenDirectory() + txtSave->text() + extension;
        written = writeWithLineEnd(files, channel, path, m_main->txtLeftPane->byteView());
    }
    if (!written)
        showErrorMessage(this);
}

void frmFindSave::subSaveSEQ() {
    FileLayer& files = fileLayer();
    const int channel = files.freeChannel();
    bool written = false;
    {
        WaitCursor wait;
        const QString path = chosenDirectory() + txtSave->text() +
                             (chkInclude->isChecked() ? QString() : QStringLiteral(".seq"));
        setStatus(path);
        written = writeWithLineEnd(files, channel, path, m_main->txtRightPane->byteView());
    }
    if (!written)
        showErrorMessage(this);
}

std::optional<QByteArray> frmFindSave::readChosenFile(bool statusShowsChannel) {
    FileLayer& files = fileLayer();
    const int channel = files.freeChannel();
    const QString path = chosenDirectory() + txtSave->text();
    setStatus(path);
    if (!files.openBinary(channel, path))
        return std::nullopt;
    if (statusShowsChannel)
        appendStatus(QLatin1Char(' ') + NumberText(channel));
    return readFirstBuffer(files, channel);
}

void frmFindSave::subOpenASCII() {
    bool read = false;
    {
        WaitCursor wait;
        if (const auto bytes = readChosenFile(false)) {
            m_main->txtLeftPane->setBytes(*bytes);
            read = true;
        }
    }
    if (!read)
        showErrorMessage(this);
}

void frmFindSave::subSmallFile() {
    bool read = false;
    {
        WaitCursor wait;
        if (const auto bytes = readChosenFile(true)) {
            m_main->txtRightPane->setBytes(*bytes);
            m_main->lblPETBytes->setText(ByteCountCaption(m_main->txtRightPane->byteLength()));
            read = true;
        }
    }
    if (!read)
        showErrorMessage(this);
}

void frmFindSave::ConvertWW5() {
    if (txtSave->text().isEmpty()) {
        showMessage(this, QStringLiteral("You must first select a file"));
        return;
    }
    bool imported = false;
    {
        WaitCursor wait;
        if (const auto document = readChosenFile(true)) {
            const QString path = chosenDirectory() + txtSave->text();
            if (fileLayer().fileLength(path) > kReadBufferSize)
                showMessage(this, QStringLiteral("Only first 32K will be processed!"));
            m_main->txtRightPane->setBytes(filterWW5Document(*document));
            m_main->lblPETBytes->setText(ByteCountCaption(m_main->txtRightPane->byteLength()));
            imported = true;
        }
    }
    if (!imported)
        showErrorMessage(this);
}
