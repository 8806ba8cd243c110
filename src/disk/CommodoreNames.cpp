#include "disk/CommodoreNames.h"

#include "convert/PetsciiRules.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>

namespace commodoreNames {

namespace {
// Every type a listed name may carry as its suffix.
constexpr int kListedTypes[] = {Seq, Prg, Usr, Rel, Del, Snapshot};

const char* typeSuffix(int type) {
    switch (type) {
    case Seq:
        return "seq";
    case Prg:
        return "prg";
    case Usr:
        return "usr";
    case Rel:
        return "rel";
    case Snapshot:
        return "snapshot";
    default:
        return "del";
    }
}

// The listed name with ~n before its type suffix (after the whole name when it has none), made
// in one piece: a container of many alike names makes one for each.
QString numbered(const QString& base, qsizetype dot, int n) {
    const QStringView all(base);
    const QStringView head = dot < 0 ? all : all.first(dot);
    const QStringView tail = dot < 0 ? all : all.sliced(dot);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    QString out;
    out.reserve(head.size() + 1 + (end - digits) + tail.size());
    out.append(head);
    out.append(QLatin1Char('~'));
    out.append(QLatin1StringView(digits, end - digits));
    out.append(tail);
    return out;
}

// The byte that {$xx} at `at` in a name writes, the hex digits in either case, as a listing
// writes it; nothing when no such code stands there.
std::optional<char> bracedByteAt(const QString& text, qsizetype at) {
    const QString code = text.mid(at, 5);
    bool hex = code.size() == 5 && code[1] == QLatin1Char('$') && code[4] == QLatin1Char('}');
    const int byte = hex ? code.mid(2, 2).toInt(&hex, 16) : 0;
    return hex ? std::optional<char>(char(byte)) : std::nullopt;
}

// Each PETSCII byte by the "<<<" rule; what that gives no printable character for, and the path
// separators, are written {$xx} with the original byte, so that a name stays one path part and
// says which byte it holds.
void appendShown(QString& listed, const QByteArray& bytes) {
    for (const char c : bytes) {
        const std::uint8_t code = FromSEQCode(static_cast<std::uint8_t>(c));
        if (code < 32 || code >= 127 || code == '/' || code == '\\' || code == '{')
            listed += QStringLiteral("{$%1}").arg(std::uint8_t(c), 2, 16, QLatin1Char('0'));
        else
            listed += QLatin1Char(char(code));
    }
}
} // namespace

QString shownText(const QByteArray& bytes) {
    QString listed;
    listed.reserve(bytes.size());
    appendShown(listed, bytes);
    return listed;
}

QString listedNameOf(const QByteArray& name, int type) {
    // A listing holds one for each of its entries, each in the room it takes.
    const QLatin1String suffix(typeSuffix(type));
    QString listed;
    listed.reserve(name.size() + 1 + suffix.size());
    appendShown(listed, name);
    listed += QLatin1Char('.');
    listed += suffix;
    return listed;
}

QString geosListedNameOf(const QByteArray& name, int type) {
    QString listed;
    for (const char c : name) {
        const std::uint8_t code = std::uint8_t(c);
        if (code < 32 || code >= 127 || code == '/' || code == '\\' || code == '{')
            listed += QStringLiteral("{$%1}").arg(code, 2, 16, QLatin1Char('0'));
        else
            listed += QLatin1Char(char(code));
    }
    return listed + QLatin1Char('.') + QLatin1String(typeSuffix(type));
}

Expected<QByteArray, QString> geosNameOf(const QString& text) {
    const QString base = splitType(text).first;
    QByteArray name;
    for (qsizetype i = 0; i < base.size(); ++i) {
        const char16_t c = base[i].unicode();
        if (c == '{') {
            const auto byte = bracedByteAt(base, i);
            if (!byte)
                return unexpected(QStringLiteral("In a GEOS file's name, { starts a byte written "
                                                 "as {$xx}, such as {$a0}"));
            name.append(*byte);
            i += 4;
        } else if (c >= 32 && c < 127 && c != '/' && c != '\\') {
            name.append(char(c));
        } else {
            return unexpected(QStringLiteral("A GEOS file's name is printable ASCII; %1 is not")
                                  .arg(QString(base[i])));
        }
    }
    if (const auto fits = nameFits(name); !fits)
        return unexpected(fits.error());
    return name;
}

bool isNameWithType(const QString& listed, const QString& asked) {
    const qsizetype length = asked.size();
    if (listed.size() <= length + 1 || listed[length] != QLatin1Char('.') ||
        QStringView(listed).first(length).compare(asked, Qt::CaseInsensitive) != 0)
        return false;
    const QStringView suffix = QStringView(listed).sliced(length + 1);
    return std::any_of(std::begin(kListedTypes), std::end(kListedTypes), [&](int type) {
        return suffix.compare(QLatin1String(typeSuffix(type)), Qt::CaseInsensitive) == 0;
    });
}

QString severalNamed(const QString& asked, const QStringList& listed, const QString& holder) {
    return QStringLiteral("\"%1\" names more than one file in the %2: %3")
        .arg(asked, holder, listed.join(QStringLiteral(", ")));
}

quint32 NameIndex::foldedHash(QStringView name) {
    // FNV-1a over the name's letters in lower case.
    quint32 hash = 2166136261u;
    for (const QChar c : name) {
        char16_t unit = c.unicode();
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
        hash = (hash ^ unit) * 16777619u;
    }
    return hash;
}

QStringList NameIndex::typedKeysOf(const QString& asked) {
    const QString lower = asked.toLower();
    QStringList keys;
    for (int type : kListedTypes)
        keys.append(lower + QLatin1Char('.') + QLatin1String(typeSuffix(type)));
    return keys;
}

QString UniqueNames::take(const QString& base) {
    QString key = base.toLower();
    if (!m_taken.contains(key)) {
        m_taken.insert(std::move(key));
        return base;
    }
    // Every ~N below the one remembered for this base is taken already, and stays taken: the
    // search goes on where the last one for the same base stopped. The candidates are made from
    // the base in lower case, which is the lower case of those made from the base itself.
    const qsizetype keyDot = key.lastIndexOf(QLatin1Char('.'));
    int& next = m_next[key];
    if (next == 0)
        next = 2;
    QString candidate;
    do
        candidate = numbered(key, keyDot, next++);
    while (m_taken.contains(candidate));
    m_taken.insert(std::move(candidate));
    return numbered(base, base.lastIndexOf(QLatin1Char('.')), next - 1);
}

QString uniqueListedName(const QString& base, QSet<QString>& taken) {
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    QString listed = base;
    for (int n = 2; taken.contains(listed.toLower()); ++n)
        listed = numbered(base, dot, n);
    taken.insert(listed.toLower());
    return listed;
}

std::pair<QString, int> splitType(const QString& text) {
    const QString lower = text.toLower();
    for (int candidate : {Seq, Prg, Usr}) {
        const QString suffix = QLatin1Char('.') + QLatin1String(typeSuffix(candidate));
        if (lower.endsWith(suffix) && lower.size() > suffix.size())
            return {text.chopped(suffix.size()), candidate};
    }
    return {text, Seq};
}

QString listedFormOf(const QString& asked) {
    const QString lower = asked.toLower();
    return splitType(lower).first == lower ? lower + QLatin1String(".seq") : lower;
}

bool namesListed(const QString& asked, const QString& listed) {
    return listed.compare(asked, Qt::CaseInsensitive) == 0 ||
           listed.compare(listedFormOf(asked), Qt::CaseInsensitive) == 0;
}

Expected<std::pair<QByteArray, int>, QString> nameAndTypeOf(const QString& text,
                                                            const QString& holder) {
    const auto [base, type] = splitType(text);
    QByteArray name;
    const QList<uint> characters = base.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const uint c = characters[i];
        if (c == '{') {
            const auto byte = bracedByteAt(base, i);
            if (!byte)
                return unexpected(QStringLiteral("In a name in %1, { starts a byte written as "
                                                 "{$xx}, such as {$a0}")
                                      .arg(holder));
            name.append(*byte);
            i += 4;
        } else if (c == '/' || c == '\\') {
            return unexpected(QStringLiteral("In a name in %1, %2 is written as {$%3}")
                                  .arg(holder, QChar(c))
                                  .arg(ToSEQCode(std::uint8_t(c)), 2, 16, QLatin1Char('0')));
        } else if (c >= 32 && c < 127) {
            name.append(char(ToSEQCode(std::uint8_t(c))));
        } else {
            const QString shown =
                QChar::isPrint(c)
                    ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)
                    : QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
            return unexpected(QStringLiteral("%1 has no PETSCII code").arg(shown));
        }
    }
    if (const auto fits = nameFits(name, holder); !fits)
        return unexpected(fits.error());
    return std::make_pair(name, type);
}

Expected<void, QString> nameFits(const QByteArray& name, const QString& holder) {
    if (name.size() > 16)
        return unexpected(QStringLiteral("A name in %1 has at most 16 characters").arg(holder));
    if (name.isEmpty())
        return unexpected(QStringLiteral("A file in %1 needs a name").arg(holder));
    // The padding would swallow it: the name would read back shorter and no longer name the file.
    if (name.endsWith('\xa0'))
        return unexpected(
            QStringLiteral("A name in %1 cannot end in the code 160, its padding").arg(holder));
    return {};
}

Expected<void, QString> fileNameFits(const QByteArray& name, char cannotHold,
                                     const QString& because) {
    if (name.isEmpty())
        return unexpected(QStringLiteral("A Commodore file needs a name"));
    if (name.size() > 16)
        return unexpected(
            QStringLiteral("A Commodore file name has at most 16 characters; this one has %1")
                .arg(name.size()));
    if (name.contains(cannotHold))
        return unexpected(QStringLiteral("A Commodore file name here cannot hold the code %1: %2")
                              .arg(QString::number(quint8(cannotHold)), because));
    if (name.endsWith('\xa0'))
        return unexpected(
            QStringLiteral("A Commodore file name cannot end in the code 160, its padding"));
    return {};
}

} // namespace commodoreNames
