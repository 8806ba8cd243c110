// A T64 tape of many one-line SEQ files, built by the documented layout the tests use, for the
// benchmark of -d over many outputs: entry N is named FNNNNN and holds "LINE N" and a return.
// Usage: bench_many_entry_tape COUNT OUT.t64
#include "TapeLayout.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const int count = argc == 3 ? std::atoi(argv[1]) : 0;
    if (count < 1 || count > 0xFFFF) {
        std::fprintf(stderr, "usage: bench_many_entry_tape COUNT OUT.t64 (COUNT 1 to 65535)\n");
        return 2;
    }
    QList<TapeFile> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i)
        files.append({1, 0x81, "F" + QByteArray::number(i).rightJustified(5, '0'),
                      "LINE " + QByteArray::number(i) + '\r'});
    QFile out(QString::fromLocal8Bit(argv[2]));
    const QByteArray bytes = tape(files, count, count);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
