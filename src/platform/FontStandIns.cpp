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
    static const StandIn standIns[] = {
        {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
        {"Arial", "Liberation Sans", "DejaVu Sans"},
        {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
        {"Commodore 64", "C-64", "DejaVu Sans Mono"},
        {"Myriad Roman", "DejaVu Sans", "Liberation Sans"},
    };
    // Substitutes are tried only when the family itself is not installed. Asking the font
    // database whether it is would load the whole database at start-up.
    for (const StandIn& s : standIns)
        QFont::insertSubstitutions(QString::fromLatin1(s.family),
                                   QStringList() << QString::fromLatin1(s.first)
                                                 << QString::fromLatin1(s.second));
}
