#include "platform/FontStandIns.h"

#include <QFont>
#include <QStringList>

void installFontStandIns() {
    static bool done = false;
    if (done)
        return;
    done = true;
    struct StandIn {
        const char* family;
        const char* first;
        const char* second;
    };
    // The first of each pair travels with the Windows program too (its fonts folder), so that a
    // Windows machine without the face asked for draws with it.
    static const StandIn standIns[] = {
        {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
        {"Arial", "Liberation Sans", "DejaVu Sans"},
        {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
        {"Commodore 64", "C-64", "DejaVu Sans Mono"},
        {"Myriad Roman", "DejaVu Sans", "Liberation Sans"},
        // What Windows draws menus, message boxes and the controls' captions in by default (Qt's
        // default face and those of the system's metrics). Where none of them is installed, as
        // under Wine without its own fonts, Qt would take the first face it knows, the C-64 one.
        {"MS Shell Dlg 2", "Liberation Sans", "DejaVu Sans"},
        {"MS Shell Dlg", "Liberation Sans", "DejaVu Sans"},
        {"Microsoft Sans Serif", "Liberation Sans", "DejaVu Sans"},
        {"Tahoma", "Liberation Sans", "DejaVu Sans"},
        {"Segoe UI", "Liberation Sans", "DejaVu Sans"},
    };
    // Substitutes are tried only when the family itself is not installed. Asking the font
    // database whether it is would load the whole database at start-up.
    for (const StandIn& s : standIns)
        QFont::insertSubstitutions(QString::fromLatin1(s.family),
                                   QStringList() << QString::fromLatin1(s.first)
                                                 << QString::fromLatin1(s.second));
}
