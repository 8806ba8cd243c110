#include "platform/FontStandIns.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void installFontStandIns()
{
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
    for (const StandIn& s : standIns) {
        const QString family = QString::fromLatin1(s.family);
        if (!QFontDatabase::hasFamily(family))
            QFont::insertSubstitutions(family, QStringList() << QString::fromLatin1(s.first)
                                                             << QString::fromLatin1(s.second));
    }
}
