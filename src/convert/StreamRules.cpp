/*
 * Holds the block by block conversions and the functions that create them. A rule either changes
 * the caller's block in place or fills scratch, and returns a view of the one it used, so the
 * caller must be done with that view before reusing the buffers. What must outlast a block, such
 * as a CR whose LF may still come, stays in the rule object; each stream therefore needs its own
 * rule and must pass its blocks in order.
 */
#include "convert/StreamRules.h"

#include "convert/PetsciiRules.h"
#include "convert/WW5Filter.h"

#include <algorithm>

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;

class ToPetscii : public StreamRule {
public:
    explicit ToPetscii(LineEnds ends) : m_toCr(ends == LineEnds::Cr) {}
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        if (!m_toCr) {
            toSEQInto(block, block.data());
            return block;
        }
        scratch.resize(block.size());
        // CR LF and lone LF become CR; a CR at a block's end may meet its LF in the next block.
        qsizetype kept = 0;
        for (const char c : block) {
            // The CR before this LF has already been written. Clearing the flag lets a further LF
            // count as a line end: CR LF LF gives two CRs.
            if (c == kLf && m_afterCr) {
                m_afterCr = false;
                continue;
            }
            m_afterCr = c == kCr;
            scratch[kept++] = c == kLf ? kCr : c;
        }
        scratch.truncate(kept);
        toSEQInto(scratch, scratch.data());
        return scratch;
    }

private:
    bool m_toCr;
    bool m_afterCr = false;
};

// Each CR is handled by itself, so unlike the other direction nothing is carried from block to
// block.
class ToAscii : public StreamRule {
public:
    explicit ToAscii(LineEnds ends) : m_ends(ends) {}
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        // This must come before the line ends are changed: it also turns 141 into 13, and that CR
        // is then replaced like the others.
        fromSEQInto(block, block.data());
        if (m_ends == LineEnds::Lf)
            std::replace(block.begin(), block.end(), kCr, kLf);
        if (m_ends != LineEnds::CrLf)
            return block;
        scratch.clear();
        // Room for one line end in eight bytes; with more of them the buffer grows as it is
        // appended to.
        scratch.reserve(block.size() + block.size() / 8);
        for (const char c : std::as_const(block)) {
            scratch.append(c);
            if (c == kCr)
                scratch.append(kLf);
        }
        return scratch;
    }

private:
    LineEnds m_ends;
};

class ToUnicode : public StreamRule {
public:
    explicit ToUnicode(CharSet start) : m_writer(start) {}
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        // Emptied, not freed: the next block is written into the same memory.
        scratch.resize(0);
        m_writer.write(block, scratch);
        return scratch;
    }

private:
    UnicodeTextWriter m_writer;
};

class WW5 : public StreamRule {
public:
    QByteArrayView convert(QByteArray& block, QByteArray& scratch) override {
        scratch.clear();
        // An empty document filters to just the leading blank, which goes out once, with the first
        // block even if that block is empty.
        if (!m_started) {
            scratch.append(filterWW5Document({}));
            m_started = true;
        }
        for (const char c : block)
            if (const auto kept = FilterWW5Byte(std::uint8_t(c)))
                scratch.append(char(*kept));
        return scratch;
    }

private:
    bool m_started = false;
};

class Copy : public StreamRule {
public:
    QByteArrayView convert(QByteArray& block, QByteArray&) override { return block; }
};

} // namespace

std::unique_ptr<StreamRule> toPetsciiRule(LineEnds ends) {
    return std::make_unique<ToPetscii>(ends);
}
std::unique_ptr<StreamRule> toAsciiRule(LineEnds ends) {
    return std::make_unique<ToAscii>(ends);
}
std::unique_ptr<StreamRule> toUnicodeRule(CharSet start) {
    return std::make_unique<ToUnicode>(start);
}
std::unique_ptr<StreamRule> ww5Rule() {
    return std::make_unique<WW5>();
}
std::unique_ptr<StreamRule> copyRule() {
    return std::make_unique<Copy>();
}
