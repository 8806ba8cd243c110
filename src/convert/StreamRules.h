#pragma once

#include "convert/CommodoreText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

// A conversion that a byte stream goes through in blocks of any size, with the same result as
// on the whole stream at once.
class StreamRule {
public:
    virtual ~StreamRule() = default;
    // The converted block: the block itself, converted in place, or a view of `scratch`; valid
    // until the next call.
    virtual QByteArrayView convert(QByteArray& block, QByteArray& scratch) = 0;
    // What the end of the stream adds.
    virtual QByteArrayView finish(QByteArray&) { return {}; }
    // Why the stream cannot be converted, once it cannot; empty while it can.
    QString failure() const { return m_failure; }
    // What the finished conversion has to say that does not fail it (what a listing cannot
    // keep); empty when it says nothing.
    const QStringList& warnings() const { return m_warnings; }

protected:
    void setFailure(const QString& why) { m_failure = why; }
    void setWarnings(QStringList warnings) { m_warnings = std::move(warnings); }

private:
    QString m_failure;
    QStringList m_warnings;
};

// A rule over a reader of text into PETSCII that fails with a reason (its error's text()): the
// stream's end is read only when nothing failed before it, and takes the bytes it adds where the
// reader's end gives any.
template <typename Reader> class ReaderRule : public StreamRule {
public:
    template <typename... Arguments>
    explicit ReaderRule(Arguments&&... arguments)
        : m_reader(std::forward<Arguments>(arguments)...) {}
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        // Emptied, not freed: the next block is written into the same memory.
        scratch.resize(0);
        if (auto read = m_reader.read(block, scratch); !read)
            setFailure(read.error().text());
        return scratch;
    }
    QByteArrayView finish(QByteArray& scratch) override {
        scratch.clear();
        if (!failure().isEmpty())
            return scratch;
        if constexpr (requires { m_reader.finish(scratch); }) {
            if (auto finished = m_reader.finish(scratch); !finished)
                setFailure(finished.error().text());
        } else if (auto finished = m_reader.finish(); !finished) {
            setFailure(finished.error().text());
        }
        return scratch;
    }

private:
    Reader m_reader;
};

enum class LineEnds { Kept, Cr, Lf, CrLf };

// The ">>>" rule; with Cr, CR LF and a lone LF first become CR.
std::unique_ptr<StreamRule> toPetsciiRule(LineEnds ends = LineEnds::Kept);
// The "<<<" rule; with Lf or CrLf, each CR of the result becomes LF or CR LF.
std::unique_ptr<StreamRule> toAsciiRule(LineEnds ends = LineEnds::Kept);
// PETSCII to Unicode text in UTF-8.
std::unique_ptr<StreamRule> toUnicodeRule(CharSet start);
// The Word Writer 5 byte filter: a blank, then the kept characters.
std::unique_ptr<StreamRule> ww5Rule();
// The bytes unchanged.
std::unique_ptr<StreamRule> copyRule();
