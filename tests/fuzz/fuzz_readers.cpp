// The SEQ reader, the text reader and the Word Writer 5 import over files of random bytes, run
// through the chooser as Done runs them.
#include "FuzzCheck.h"
#include "chooser/DirectoryList.h"
#include "chooser/frmFindSave.h"
#include "convert/WW5Filter.h"
#include "workspace/BytePane.h"
#include "workspace/frmTextConvert.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {
struct Program {
    QTemporaryDir dir;
    QApplication* app = nullptr;
    frmTextConvert* main = nullptr;
    Program() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_readers";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        main = new frmTextConvert;
        main->findSave()->Dir1->setPath(dir.path());
        main->findSave()->txtSave->setText(QStringLiteral("document"));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program program;
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile file(program.dir.filePath(QStringLiteral("document")));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(document) == document.size());
    file.close();

    frmFindSave& chooser = *program.main->findSave();
    const QByteArray first = document.left(32767);
    chooser.subSmallFile();
    FUZZ_CHECK(program.main->txtRightPane->bytes() == first);
    chooser.subOpenASCII();
    FUZZ_CHECK(program.main->txtLeftPane->bytes() == first);
    if (size <= 32767) {
        chooser.ConvertWW5();
        const QByteArray imported = program.main->txtRightPane->bytes();
        FUZZ_CHECK(imported == filterWW5Document(first));
        for (const char c : imported)
            FUZZ_CHECK(c >= 32 && c <= 126);
    }
    return 0;
}
