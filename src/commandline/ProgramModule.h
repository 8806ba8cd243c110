#pragma once

#include <QFunctionPointer>
#include <QString>

// A function of one of the program's own modules: the module is looked for beside the program
// (the build tree) and then in its installed library folder. The module stays loaded for the
// rest of the run. Null, with `failure` saying why, when no module of that name loads or it has
// no such function.
QFunctionPointer programModuleFunction(const QString& fileName, const char* function,
                                       QString& failure);
