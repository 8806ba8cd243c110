/*
 * Brings a UTF-8 text file into a pane as PETSCII bytes. The dialog function only finds a path and
 * hands it on; the opening function reads the file, fills the pane and its count label, and then
 * reports. Messages come after the pane is filled, the one on length before the one on replaced
 * characters, while a failed read leaves both pane and label as they were.
 */
#include "workspace/UnicodeTextOpen.h"

#include "io/UnicodeDocument.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "workspace/PaneCount.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// The most characters the message names one by one.
constexpr std::size_t kNamedAtMost = 12;

QString replacedMessage(const std::vector<ReplacedCharacter>& replaced) {
    QStringList lines{QStringLiteral("These characters have no PETSCII form and are shown as %1:")
                          .arg(shownCharacter(kUnicodeStandIn))};
    for (std::size_t i = 0; i < replaced.size() && i < kNamedAtMost; ++i) {
        const ReplacedCharacter& r = replaced[i];
        QString line = QStringLiteral("%1 at line %2, column %3")
                           .arg(shownCharacter(r.character))
                           .arg(r.line)
                           .arg(r.column);
        // The first place is named already, so only the rest is counted: a count of 3 reads "and 2
        // more times".
        if (r.count > 1)
            line += QStringLiteral(" and %1 more times").arg(r.count - 1);
        lines << line;
    }
    // With 15 different characters, 12 get a line each and this one stands for the other 3.
    if (replaced.size() > kNamedAtMost)
        lines << QStringLiteral("and %1 other characters").arg(replaced.size() - kNamedAtMost);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString askUnicodeTextIntoPane(QWidget* owner, FileLayer& files, const QString& folder,
                               BytePane& target, QLabel& targetCount) {
    QFileDialog dialog(owner, QStringLiteral("Open Unicode Text"), folder);
    dialog.setObjectName(QStringLiteral("openUnicodeDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Text files (*.txt *.text *.md)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    // A refused file gives the empty path just as a cancelled dialog does; the user has by then
    // seen the error box.
    return openUnicodeTextIntoPane(owner, files, Location::file(path), target, targetCount)
               ? path
               : QString();
}

bool openUnicodeTextIntoPane(QWidget* owner, FileLayer& files, const Location& where,
                             BytePane& target, QLabel& targetCount) {
    // Declared outside the block because the messages below still need it; it holds a refusal
    // until the read assigns it.
    Expected<UnicodeDocument, FileRefusal> opened = unexpected(FileRefusal{});
    {
        WaitCursor wait;
        opened = openUnicodeText(files, where);
        if (opened)
            setPaneAndCount(target, targetCount, opened->petscii);
    }
    if (!opened) {
        showErrorMessage(owner, opened.error().text());
        return false;
    }
    if (opened->truncated)
        showMessage(owner, QStringLiteral("Only first 32K will be processed!"));
    if (!opened->replaced.empty())
        showMessage(owner, replacedMessage(opened->replaced), appTitle(), MessageIcon::Warning);
    return true;
}
