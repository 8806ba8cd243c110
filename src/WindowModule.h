#pragma once

#include <QStringList>

// The windows are a module of their own, loaded by the program when it opens its window, so that
// a command loads none of the widget, editor, print and font libraries.
namespace windowModule {

constexpr const char* kRunFunction = "textconvertRunWindow";
// Makes the application from `argc` and `argv` (which must outlive it), shows the main window,
// opens `files` in it once it is up, and runs until the window closes; the program's exit code.
using RunFunction = int (*)(int* argc, char** argv, const QStringList* files);

} // namespace windowModule
