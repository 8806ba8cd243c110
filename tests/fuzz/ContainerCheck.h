#pragma once

#include "FuzzCheck.h"
#include "disk/Container.h"

#include <QMap>

// What every container must hold to, whatever its bytes: each entry that can be read gives as
// many bytes as it lists and each other says why not; a write that succeeds leaves a container
// that lists the new file with its bytes and still reads every other file as before; one that
// fails says why and changes nothing. A container that holds one file only (keepsOthers false)
// replaces it.
inline void checkContainer(Container& container, int type, bool keepsOthers = true) {
    QMap<QString, QByteArray> before;
    for (const Container::Entry& entry : container.entries()) {
        const auto bytes = container.read(entry);
        FUZZ_CHECK(bytes.ok() == entry.refusal.isEmpty());
        if (bytes) {
            FUZZ_CHECK(bytes->size() == entry.size);
            before.insert(entry.listedName, *bytes);
        } else {
            FUZZ_CHECK(!bytes.error().isEmpty());
        }
    }
    const QByteArray old = container.bytes();
    const QByteArray text(300, 'x');
    const auto written = container.write("FUZZ", type, text);
    if (written) {
        // Found by its name and type: another name may list alike, and the new file is then ~2.
        const Container::Entry* found = nullptr;
        for (const Container::Entry& entry : container.entries())
            if (entry.name == "FUZZ" && entry.type == type)
                found = &entry;
        FUZZ_CHECK(found != nullptr);
        FUZZ_CHECK(container.read(*found).value_or(QByteArray()) == text);
        const QString listed = found->listedName;
        FUZZ_CHECK(keepsOthers || container.entries().size() == 1);
        for (const auto& [name, bytes] : before.asKeyValueRange()) {
            if (!keepsOthers || name.compare(listed, Qt::CaseInsensitive) == 0)
                continue;
            const auto entry = container.find(name);
            FUZZ_CHECK(entry.ok());
            const auto read = container.read(*entry);
            FUZZ_CHECK(read && *read == bytes);
        }
    } else {
        FUZZ_CHECK(!written.error().isEmpty());
        FUZZ_CHECK(container.bytes() == old);
    }
}
