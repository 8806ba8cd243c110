#pragma once

#include <QSettings>
#include <memory>

// The program's one settings store. The program sets no organisation or application name of its
// own, so the store is named here: ~/.config/textconvert/textconvert.conf on Linux.
inline std::unique_ptr<QSettings> programSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("textconvert"),
                                       QStringLiteral("textconvert"));
}
