/*
 * Splits the wide command line with the shell's parser on Windows.
 */
#include "commandline/WideArguments.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

QStringList wideArguments(int argc) {
    QStringList arguments;
#ifdef Q_OS_WIN
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return arguments;
    if (count == argc)
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(words[i]);
    // One block holds the array and its words, copied by now, so one call frees both.
    LocalFree(words);
#else
    Q_UNUSED(argc);
#endif
    return arguments;
}
