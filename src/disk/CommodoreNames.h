#pragma once

#include "base/Expected.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <utility>
#include <vector>

// How every container names its files for the user: a PETSCII name and a type as a listed name
// ("<<<" for each byte, {$xx} for what cannot be a path part, the type as a suffix), ~2, ~3 for
// names that would list alike, and back from what the user types to a PETSCII name and type.
namespace commodoreNames {

// The file types, as the low bits of a directory entry's type byte; Snapshot lists a tape's
// memory snapshot.
enum { Del = 0, Seq = 1, Prg = 2, Usr = 3, Rel = 4, Snapshot = -1 };

// PETSCII bytes as a listing shows them: each by the "<<<" rule, and what that gives no
// printable character for, and the path separators, as {$xx} with the original byte.
QString shownText(const QByteArray& bytes);
// The listed name of a directory name and type, before it is made unique.
QString listedNameOf(const QByteArray& name, int type);

// The listed name of a GEOS file's name and type: GEOS names are ASCII, so each byte is its ASCII
// character ("MP64-TechManual.usr"), and {$xx} what cannot be a printable path part.
QString geosListedNameOf(const QByteArray& name, int type);
// A listed name as a GEOS file's name, the inverse of geosListedNameOf() without the type
// suffix: printable ASCII and {$xx}; the reason otherwise, or for a name empty or too long.
Expected<QByteArray, QString> geosNameOf(const QString& text);

// Makes the listed names of one container unique as they come, in directory order: of two that
// would list alike (in any case), the later ones get ~2, ~3, ... before the type, the first of
// those not yet taken. Each name costs about the same however many came before it.
class UniqueNames {
public:
    QString take(const QString& base);

private:
    QSet<QString> m_taken;      // every name given, in lower case
    QHash<QString, int> m_next; // by a base in lower case: the first ~N not yet tried
};

// The same over a set of names already taken (kept in lower case), trying ~2, ~3, ... in turn:
// for a directory, whose entries are few.
QString uniqueListedName(const QString& base, QSet<QString>& taken);

// A name box's text without its type suffix, and the type that suffix sets.
std::pair<QString, int> splitType(const QString& text);
// A name as the user gives it, as the entry it names lists, in lower case: a name with no
// ".seq", ".prg" or ".usr" suffix is the SEQ file's, as a write of that name makes one.
QString listedFormOf(const QString& asked);
// Whether a name as the user gives it names the entry listed so: the same letters in any case,
// or its listed form.
bool namesListed(const QString& asked, const QString& listed);

// A name box's text as a PETSCII name and type, the inverse of listedNameOf(); the reasons name
// the holder of the file, "a disk image" or what else takes the name.
Expected<std::pair<QByteArray, int>, QString>
nameAndTypeOf(const QString& text, const QString& holder = QStringLiteral("a disk image"));
// A PETSCII name a directory entry can hold: 1 to 16 bytes, not ending in the padding.
Expected<void, QString> nameFits(const QByteArray& name,
                                 const QString& holder = QStringLiteral("a disk image"));
// A name as a Commodore file in an archive may carry it: 1 to 16 bytes, without the one code the
// archive's format cannot hold (said with the reason given), and not ending in the $A0 padding
// byte.
Expected<void, QString> fileNameFits(const QByteArray& name, char cannotHold,
                                     const QString& because);

// Whether a listed name is the name asked for and a type suffix after it, in any case:
// "README.TXT.usr" for "readme.txt".
bool isNameWithType(const QString& listed, const QString& asked);
// The refusal of a name that lists as several entries with their type suffixes, naming them.
QString severalNamed(const QString& asked, const QStringList& listed, const QString& holder);

// The entries that list as a name plus a type suffix, each listed name once, in their order.
template <typename Entries>
QList<const typename Entries::value_type*> entriesWithType(const QString& asked,
                                                           const Entries& entries) {
    QList<const typename Entries::value_type*> found;
    for (const auto& entry : entries)
        if (isNameWithType(entry.listedName, asked) &&
            std::none_of(found.begin(), found.end(), [&](const auto* earlier) {
                return earlier->listedName.compare(entry.listedName, Qt::CaseInsensitive) == 0;
            }))
            found.append(&entry);
    return found;
}

// The listed names a name could be, when it names no entry by itself but lists as more than one
// with their type suffixes ("readme" for readme.prg and readme.usr); empty otherwise.
template <typename Entries>
QStringList ambiguousNames(const QString& asked, const Entries& entries) {
    QStringList names;
    const auto found = entriesWithType(asked, entries);
    if (found.size() > 1)
        for (const auto* entry : found)
            names.append(entry->listedName);
    return names;
}

// The entry of a listing that a name given by the user names: the first it namesListed(), else
// the first whose PETSCII name and type are those nameAndTypeOf() gives it ("x{$a0}y" for the
// file listed "x y.seq"), else the one entry that lists as the name plus a type suffix, as a
// GEOS file's name without its type ("README.TXT" for README.TXT.usr); none when several do.
// Every read and write of a name in a container looks it up so, so that a name writes the entry
// it reads and reads back what was written under it.
template <typename Entries>
const typename Entries::value_type* entryNamed(const QString& asked, const Entries& entries) {
    const QString form = listedFormOf(asked);
    for (const auto& entry : entries)
        if (entry.listedName.compare(asked, Qt::CaseInsensitive) == 0 ||
            entry.listedName.compare(form, Qt::CaseInsensitive) == 0)
            return &entry;
    if (const auto named = nameAndTypeOf(asked)) {
        for (const auto& entry : entries)
            if (entry.name == named->first && entry.type == named->second)
                return &entry;
    }
    const auto withType = entriesWithType(asked, entries);
    return withType.size() == 1 ? withType.constFirst() : nullptr;
}

// Finds what entryNamed() finds in one list of entries without going through the list for a
// listed name: the entries by a hash of their listed names in any case, in their order, so that
// of two alike the first is found. It answers for the list it was built from, and keeps 8 bytes
// for each of its entries. A listed name or a name asked for beyond ASCII, whose case rules are
// Unicode's, is looked for by entryNamed() itself.
class NameIndex {
public:
    NameIndex() = default;
    template <typename Entries> explicit NameIndex(const Entries& entries) {
        m_asciiOnly = allAscii(entries);
        if (!m_asciiOnly)
            return;
        m_byListed.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            m_byListed.emplace_back(foldedHash(entries[i].listedName), quint32(i));
        std::sort(m_byListed.begin(), m_byListed.end());
    }

    template <typename Entries>
    const typename Entries::value_type* find(const QString& asked, const Entries& entries) const {
        Q_ASSERT(qsizetype(m_byListed.size()) <= entries.size());
        if (!m_asciiOnly || !QtPrivate::isAscii(asked))
            return entryNamed(asked, entries);
        const qsizetype asIs = indexOf(asked, entries);
        const qsizetype asForm = indexOf(listedFormOf(asked), entries);
        if (asIs >= 0 || asForm >= 0)
            return &entries[asIs < 0 ? asForm : asForm < 0 ? asIs : std::min(asIs, asForm)];
        // What no listed name names is looked for by its PETSCII name, as entryNamed() does.
        if (const auto named = nameAndTypeOf(asked)) {
            for (const auto& entry : entries)
                if (entry.name == named->first && entry.type == named->second)
                    return &entry;
        }
        // Then as a name without its type suffix, which names the one entry it lists as.
        qsizetype withType = -1;
        for (const QString& key : typedKeysOf(asked)) {
            const qsizetype at = indexOf(key, entries);
            if (at < 0)
                continue;
            if (withType >= 0)
                return nullptr;
            withType = at;
        }
        return withType < 0 ? nullptr : &entries[withType];
    }

private:
    // A name in lower case with each type suffix after it.
    static QStringList typedKeysOf(const QString& asked);
    // A hash of an ASCII name that is the same in any case.
    static quint32 foldedHash(QStringView name);
    template <typename Entries> static bool allAscii(const Entries& entries) {
        return std::all_of(entries.begin(), entries.end(),
                           [](const auto& entry) { return QtPrivate::isAscii(entry.listedName); });
    }
    // The place of the first entry listed as an ASCII name in any case; -1 for none.
    template <typename Entries> qsizetype indexOf(QStringView name, const Entries& entries) const {
        const quint32 hash = foldedHash(name);
        for (auto at = std::lower_bound(m_byListed.begin(), m_byListed.end(),
                                        std::pair<quint32, quint32>(hash, 0));
             at != m_byListed.end() && at->first == hash; ++at)
            if (QStringView(entries[at->second].listedName).compare(name, Qt::CaseInsensitive) == 0)
                return at->second;
        return -1;
    }

    std::vector<std::pair<quint32, quint32>> m_byListed; // the hash and the place of each entry
    bool m_asciiOnly = true;
};

} // namespace commodoreNames
