#pragma once

#include "io/Location.h"
#include "io/PaneSide.h"

#include <QString>
#include <optional>

// What each pane remembers of a file it was loaded from that was longer than a read takes:
// where the file is and how long it was, so that saving the pane back over it asks first. A
// pane forgets it when it takes another file, or once it has been saved over that file.
class CutPanes {
public:
    struct Cut {
        Location place;
        qint64 fileLength = 0;
        qint64 readLength = 0;
    };

    // The pane took a read of `readLength` bytes of a file of `fileLength`: remembered when that
    // was a cut, else whatever the pane remembered is forgotten.
    void loaded(PaneSide side, const Location& where, qint64 readLength, qint64 fileLength);
    void forget(PaneSide side) { slot(side).reset(); }
    // The cut file the pane was loaded from, when a save to `target` would write over it: the
    // same file, or the same entry in the same image or archive.
    std::optional<Cut> cutAt(PaneSide side, const Location& target) const;

private:
    std::optional<Cut>& slot(PaneSide side) { return side == PaneSide::Left ? m_left : m_right; }
    const std::optional<Cut>& slot(PaneSide side) const {
        return side == PaneSide::Left ? m_left : m_right;
    }

    std::optional<Cut> m_left, m_right;
};

// The notice of a read that stopped at the bound: "Only the first 32,767 of 108,000 bytes of
// big.seq were read."
QString cutReadNotice(const Location& where, qint64 readLength, qint64 fileLength);
// The question before a pane loaded from a cut file is saved over it.
QString cutSaveQuestion(const CutPanes::Cut& cut);
