#include "workspace/frmTextConvert.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    frmTextConvert window;
    window.show();
    return QApplication::exec();
}
