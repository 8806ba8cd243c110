// A program that links Qt Core alone, makes its application and prints one line: what any
// command of the program costs at the least before it reads a byte.
#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QByteArray line = QStringLiteral("textconvert floor\n").toLocal8Bit();
    return std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size()) ? 0
                                                                                                : 1;
}
