#include "workspace/PaneNavigation.h"

#include <Qsci/qsciscintilla.h>

#include <QImage>
#include <QRegion>
#include <algorithm>
#include <optional>

namespace {

using Sci = QsciScintillaBase;

// How the moves made here go: along the screen (a line or a page up or down) or along the text,
// where Scintilla's own command runs in the view that never wraps.
enum class Way { Line, Page, Text };

struct Move {
    Way way;
    int direction = 1; // up or down the screen
    bool extend = false;
    int plain = 0;       // for a move along the text, the command that moves the caret alone
    bool keepsX = false; // the x that moves up and down keep stays, as after a move up or down
};

std::optional<Move> moveOf(int command) {
    switch (command) {
    case Sci::SCI_LINEDOWN:
        return Move{Way::Line, 1, false, 0, true};
    case Sci::SCI_LINEDOWNEXTEND:
        return Move{Way::Line, 1, true, 0, true};
    case Sci::SCI_LINEUP:
        return Move{Way::Line, -1, false, 0, true};
    case Sci::SCI_LINEUPEXTEND:
        return Move{Way::Line, -1, true, 0, true};
    case Sci::SCI_PAGEDOWN:
        return Move{Way::Page, 1, false, 0, true};
    case Sci::SCI_PAGEDOWNEXTEND:
        return Move{Way::Page, 1, true, 0, true};
    case Sci::SCI_PAGEUP:
        return Move{Way::Page, -1, false, 0, true};
    case Sci::SCI_PAGEUPEXTEND:
        return Move{Way::Page, -1, true, 0, true};
    case Sci::SCI_PARADOWN:
    case Sci::SCI_PARAUP:
        return Move{Way::Text, 1, false, command, true};
    case Sci::SCI_PARADOWNEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_PARADOWN, true};
    case Sci::SCI_PARAUPEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_PARAUP, true};
    case Sci::SCI_CHARLEFT:
    case Sci::SCI_CHARRIGHT:
    case Sci::SCI_WORDLEFT:
    case Sci::SCI_WORDRIGHT:
    case Sci::SCI_WORDLEFTEND:
    case Sci::SCI_WORDRIGHTEND:
    case Sci::SCI_WORDPARTLEFT:
    case Sci::SCI_WORDPARTRIGHT:
    case Sci::SCI_HOME:
    case Sci::SCI_VCHOME:
    case Sci::SCI_LINEEND:
    case Sci::SCI_DOCUMENTSTART:
    case Sci::SCI_DOCUMENTEND:
        return Move{Way::Text, 1, false, command, false};
    case Sci::SCI_CHARLEFTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_CHARLEFT, false};
    case Sci::SCI_CHARRIGHTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_CHARRIGHT, false};
    case Sci::SCI_WORDLEFTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_WORDLEFT, false};
    case Sci::SCI_WORDRIGHTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_WORDRIGHT, false};
    case Sci::SCI_WORDLEFTENDEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_WORDLEFTEND, false};
    case Sci::SCI_WORDRIGHTENDEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_WORDRIGHTEND, false};
    case Sci::SCI_WORDPARTLEFTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_WORDPARTLEFT, false};
    case Sci::SCI_WORDPARTRIGHTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_WORDPARTRIGHT, false};
    case Sci::SCI_HOMEEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_HOME, false};
    case Sci::SCI_VCHOMEEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_VCHOME, false};
    case Sci::SCI_LINEENDEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_LINEEND, false};
    case Sci::SCI_DOCUMENTSTARTEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_DOCUMENTSTART, false};
    case Sci::SCI_DOCUMENTENDEXTEND:
        return Move{Way::Text, 1, true, Sci::SCI_DOCUMENTEND, false};
    default:
        return std::nullopt;
    }
}

// Scrolling to the caret settles within a few rounds: each wraps the lines it comes to show.
constexpr int kRevealRounds = 8;

} // namespace

PaneNavigation::PaneNavigation(QsciScintilla& pane) : m_pane(pane) {}

PaneNavigation::~PaneNavigation() = default;

bool PaneNavigation::carryOut(int command) {
    const std::optional<Move> move = moveOf(command);
    if (!move || m_pane.SendScintilla(Sci::SCI_GETSELECTIONS) != 1 ||
        m_pane.SendScintilla(Sci::SCI_GETSELECTIONMODE) != Sci::SC_SEL_STREAM ||
        m_pane.SendScintilla(Sci::SCI_GETWRAPMODE) == Sci::SC_WRAP_NONE) {
        forgetColumn();
        return false;
    }
    const long anchor = m_pane.SendScintilla(Sci::SCI_GETANCHOR);
    const long caret = m_pane.SendScintilla(Sci::SCI_GETCURRENTPOS);
    if (move->way == Way::Text) {
        // Left or right with a selection goes to the selection's edge; every other move goes
        // from the caret, which is all the other view is given.
        const bool toEdge = !move->extend && anchor != caret &&
                            (move->plain == Sci::SCI_CHARLEFT || move->plain == Sci::SCI_CHARRIGHT);
        const long moved = !toEdge                            ? byOtherView(move->plain, caret)
                           : move->plain == Sci::SCI_CHARLEFT ? std::min(anchor, caret)
                                                              : std::max(anchor, caret);
        select(move->extend ? anchor : moved, moved);
        if (move->keepsX) {
            if (m_column.known)
                m_column = {true, m_pane.SendScintilla(Sci::SCI_GETANCHOR), moved, m_column.x};
        } else {
            // As Scintilla's own: the x a move up or down keeps is where the caret now stands.
            m_pane.SendScintilla(Sci::SCI_CHOOSECARETX);
            forgetColumn();
        }
        return true;
    }
    // The lines shown, the caret's among them, laid out as they are shown.
    wrapShownLines();
    const int x = columnFor(anchor, caret);
    const Place top = topPlace();
    long moved = 0;
    if (move->way == Way::Line) {
        moved = upOrDown(caret, move->direction, x);
        setTop(top);
    } else {
        moved = pageUpOrDown(caret, move->direction, x);
    }
    const long newAnchor = move->extend ? anchor : moved;
    select(newAnchor, moved);
    m_column = {true, newAnchor, moved, x};
    return true;
}

int PaneNavigation::columnFor(long anchor, long caret) {
    if (m_column.known && m_column.anchor == anchor && m_column.caret == caret)
        return m_column.x;
    // A run of moves up and down starts where the caret stands, in the text's own x; Scintilla
    // is told the same, for the moves it makes itself.
    m_pane.SendScintilla(Sci::SCI_CHOOSECARETX);
    return int(m_pane.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret) +
               m_pane.SendScintilla(Sci::SCI_GETXOFFSET));
}

long PaneNavigation::byOtherView(int command, long caret) {
    if (!m_plain) {
        m_plain = std::make_unique<QsciScintilla>();
        // Never shown, it lays out at most the caret's line; it hears no changes one by one.
        m_plain->resize(0, 0);
        m_plain->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
        m_plain->setEolMode(m_pane.eolMode());
    }
    if (m_plain->SendScintilla(Sci::SCI_GETDOCPOINTER) !=
        m_pane.SendScintilla(Sci::SCI_GETDOCPOINTER))
        m_plain->setDocument(m_pane.document());
    m_plain->SendScintilla(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(caret));
    m_plain->SendScintilla(static_cast<unsigned int>(command));
    return m_plain->SendScintilla(Sci::SCI_GETCURRENTPOS);
}

long PaneNavigation::upOrDown(long from, int direction, int x) {
    // The lines next to the caret are wrapped when it is shown; else they are wrapped first.
    const int lineHeight = int(m_pane.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    const long shownLines = m_pane.SendScintilla(Sci::SCI_LINESONSCREEN);
    long y = m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, from);
    if (y < 0 || y >= shownLines * lineHeight) {
        wrapFrom(displayLineOf(caretPlace(from)) - 1);
        y = m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, from);
    }
    // As Scintilla moves a caret up or down: to the display line above or below at the x the
    // run keeps, then back within the line it reached when wrapping put it on the same row.
    const long length = m_pane.SendScintilla(Sci::SCI_GETLENGTH);
    const long xOffset = m_pane.SendScintilla(Sci::SCI_GETXOFFSET);
    const long newY = y + direction * lineHeight;
    long to = m_pane.SendScintilla(Sci::SCI_POSITIONFROMPOINT,
                                   static_cast<unsigned long>(x - xOffset), newY);
    auto yOf = [this](long position) {
        return m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position);
    };
    if (direction < 0) {
        while (to > 0 && yOf(to) == y)
            --to;
    } else if (to != length) {
        while (to > from && yOf(to) > newY)
            --to;
    }
    return outsideLineEnd(to, direction);
}

long PaneNavigation::pageUpOrDown(long from, int direction, int x) {
    const int lineHeight = int(m_pane.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    const long shownLines = m_pane.SendScintilla(Sci::SCI_LINESONSCREEN);
    const long pageLines = std::max(shownLines - 1, 1L);
    const Place top = topPlace();
    const Place caret = caretPlace(from);
    // Wrap the lines the move passes and comes to: the page the view scrolls to and the page
    // from the caret on, upwards or downwards.
    wrapFrom(displayLineOf(top));
    wrapFrom(displayLineOf(top) + direction * pageLines);
    wrapFrom(displayLineOf(caret) - (direction < 0 ? pageLines : 1));
    // As Scintilla pages: the view moves a page, as far as the text goes, and the caret a page
    // from its display line at the x the run keeps.
    long newTop = 0;
    for (int round = 0; round < kRevealRounds; ++round) {
        const long total = m_pane.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE,
                                                m_pane.SendScintilla(Sci::SCI_GETLINECOUNT));
        const bool endAtLastLine = m_pane.SendScintilla(Sci::SCI_GETENDATLASTLINE) != 0;
        const long lastTop = std::max(0L, endAtLastLine ? total - shownLines : total - 1);
        newTop = std::clamp(displayLineOf(top) + direction * pageLines, 0L, lastTop);
        m_pane.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(newTop));
        wrapShownLines();
        // Wrapping the new view's lines can lengthen the text: the last page moves down.
        if (m_pane.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE,
                                 m_pane.SendScintilla(Sci::SCI_GETLINECOUNT)) == total)
            break;
    }
    newTop = m_pane.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long target = displayLineOf(caret) + direction * pageLines;
    const long xOffset = m_pane.SendScintilla(Sci::SCI_GETXOFFSET);
    const long to =
        m_pane.SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x - xOffset),
                             (target - newTop) * lineHeight);
    return outsideLineEnd(to, to - from);
}

void PaneNavigation::select(long anchor, long caret) {
    m_pane.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
    scrollToCaret();
    // A caret moved by a key shows at once, its blinking started afresh.
    const long period = m_pane.SendScintilla(Sci::SCI_GETCARETPERIOD);
    if (period > 0) {
        m_pane.SendScintilla(Sci::SCI_SETCARETPERIOD, static_cast<unsigned long>(period + 1));
        m_pane.SendScintilla(Sci::SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
    }
}

void PaneNavigation::scrollToCaret() {
    // Scintilla scrolls as little as shows the caret, counting lines not yet wrapped as one
    // line each; once the lines shown are wrapped it scrolls again, until nothing changes: then
    // the view is the one it gives with every line wrapped.
    for (int round = 0; round < kRevealRounds; ++round) {
        m_pane.SendScintilla(Sci::SCI_SCROLLCARET);
        const long top = m_pane.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
        const long caret = m_pane.SendScintilla(Sci::SCI_GETCURRENTPOS);
        const long y = m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret);
        wrapShownLines();
        if (m_pane.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) == top &&
            m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret) == y)
            return;
    }
}

void PaneNavigation::wrapShownLines() {
    // Painting a pixel of the pane into an image: Scintilla wraps the lines it would show.
    QImage dot(1, 1, QImage::Format_RGB32);
    m_pane.viewport()->render(&dot, QPoint(), QRegion(0, 0, 1, 1), {});
}

void PaneNavigation::wrapFrom(long displayLine) {
    m_pane.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(std::max(displayLine, 0L)));
    wrapShownLines();
}

PaneNavigation::Place PaneNavigation::placeOfDisplayLine(long displayLine) const {
    const long line =
        m_pane.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(displayLine));
    return {line, displayLine - m_pane.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE,
                                                     static_cast<unsigned long>(line))};
}

long PaneNavigation::displayLineOf(Place place) const {
    return m_pane.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE,
                                static_cast<unsigned long>(place.line)) +
           place.row;
}

PaneNavigation::Place PaneNavigation::topPlace() const {
    return placeOfDisplayLine(m_pane.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
}

PaneNavigation::Place PaneNavigation::caretPlace(long position) const {
    const long line =
        m_pane.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart =
        m_pane.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineHeight = m_pane.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    const long rows = (m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position) -
                       m_pane.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, lineStart)) /
                      std::max(lineHeight, 1L);
    return {line, rows};
}

void PaneNavigation::setTop(Place place) {
    m_pane.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE,
                         static_cast<unsigned long>(displayLineOf(place)));
}

long PaneNavigation::outsideLineEnd(long position, long direction) const {
    // Never between the CR and the LF of a line end: on to its far side in the move's way.
    if (position > 0 && position < m_pane.SendScintilla(Sci::SCI_GETLENGTH) &&
        m_pane.SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(position - 1)) ==
            '\r' &&
        m_pane.SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(position)) == '\n')
        return direction > 0 ? position + 1 : position - 1;
    return position;
}
