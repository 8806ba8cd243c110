#pragma once

#include "ChooserDriver.h"
#include "TestFiles.h"
#include "io/FileLayer.h"
#include "workspace/frmTextConvert.h"

#include <memory>

// What a window test sets up for each test function: a folder of its own, the main window shown
// over a file layer of the test's kind, and a user who drives the window and its chooser. A test
// class takes it as its second base, after QObject, and calls showWindowInFreshTree() in init()
// and closeWindowAndTree() in cleanup(); a test that lays files in the tree before the window
// opens renews the tree itself and then calls showMainWindow().
template <typename Layer = FileLayer> class MainWindowFixture {
protected:
    TestTree tree;
    Layer fileLayer;
    std::unique_ptr<frmTextConvert> main;
    std::unique_ptr<ChooserDriver> user;

    QString at(const QString& name) const { return tree.at(name); }

    void showMainWindow() {
        main = std::make_unique<frmTextConvert>(fileLayer);
        main->show();
        user = std::make_unique<ChooserDriver>(ChooserDriver{*main});
    }
    void closeMainWindow() {
        user.reset();
        main.reset();
    }
    void showWindowInFreshTree() {
        tree.renew();
        showMainWindow();
    }
    // The window goes before the tree it may have files open in.
    void closeWindowAndTree() {
        closeMainWindow();
        tree.reset();
    }
};
