#pragma once

#include "disk/Container.h"

// A PC64 file (.P00, .S00, .U00, .R00): a 26-byte header, "C64File" and a 0 byte, the PETSCII
// name, a REL file's record length, then the one Commodore file it holds. Its type is the letter
// of its suffix; the suffix's digits only tell apart files whose names clash on the PC.
class Pc64File : public Container {
public:
    static constexpr int kHeaderBytes = 26;

    // The type a suffix's letter gives ("P00" to "P99", "S..", "U..", "R.."; any case).
    static std::optional<int> typeOfSuffix(const QString& suffix);
    // The suffix for a type and the number that tells clashing names apart (0 to 99).
    static QString suffixOf(int type, int number = 0);

    // The model of a PC64 file's bytes, the type given by its suffix.
    static Expected<std::unique_ptr<Pc64File>, QString> fromBytes(QByteArray bytes, int type);
    // A PC64 file's bytes for a file of that name and type (SEQ, PRG or USR); the reason when
    // the name or the type cannot be written.
    static Expected<QByteArray, QString> build(const QByteArray& name, int type,
                                               QByteArrayView data);

    QString kindName() const override { return QStringLiteral("PC64 file"); }
    // Replaces the file it holds with one of that name; the type is the suffix's and stays.
    Expected<void, QString> write(const QByteArray& name, int type, QByteArrayView data) override;

protected:
    Expected<QByteArray, QString> readable(const Entry& entry) const override;

private:
    Pc64File(QByteArray bytes, int type) : Container(std::move(bytes)), m_type(type) {}
    void list();
    int m_type;
};
