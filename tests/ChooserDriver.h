#pragma once

#include "WindowDriver.h"
#include "chooser/DirectoryList.h"
#include "chooser/FileList.h"
#include "chooser/StatusBox.h"
#include "chooser/frmFindSave.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// Drives the main window and its chooser with clicks and typing, as a user would.
struct ChooserDriver {
    frmTextConvert& main;

    frmFindSave& chooser() const { return *main.findSave(); }
    // A control of the main window, else of the chooser, which is built when first needed.
    void click(const char* name) const {
        QWidget* window = &main;
        if (!main.findChild<QAbstractButton*>(QString::fromLatin1(name)))
            window = &chooser();
        drive::click(window, name);
    }
    bool openDirectory(const QString& path) const { return chooser().Dir1->setPath(path).ok(); }
    bool pickFile(const QString& name) const {
        FileList* files = chooser().File1;
        const auto items = files->findItems(name, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(items.first()).center());
        return chooser().txtSave->text() == name;
    }
    void typeName(const QString& name) const {
        chooser().txtSave->selectAll();
        QTest::keyClicks(chooser().txtSave, name);
    }
    QString status() const { return chooser().txtTmp->statusText(); }
    QString asciiCount() const { return main.lblASCIIBytes->text(); }
    QString petCount() const { return main.lblPETBytes->text(); }
};
