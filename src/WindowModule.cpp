// The program's windows, loaded by main() when it opens one.
#include "WindowModule.h"

#include "io/FileLayer.h"
#include "render/BundledFonts.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QTimer>

extern "C" Q_DECL_EXPORT int textconvertRunWindow(int* argc, char** argv,
                                                  const QStringList* files) {
    QApplication app(*argc, argv);
    addBundledFonts();
    frmTextConvert window(FileLayer::system());
    window.show();
    // The files open once the window is up, so that it paints as soon as it would without them
    // and any refusal is told over it.
    if (!files->isEmpty())
        QTimer::singleShot(0, &window, [&window, paths = *files] { window.openFromShell(paths); });
    return QApplication::exec();
}

static_assert(std::is_same_v<decltype(&textconvertRunWindow), windowModule::RunFunction>);
