#pragma once

#include <memory>

class QsciScintilla;

// Carries out the caret keys of a wrapped pane as Scintilla's own commands do, without laying
// out the text above the caret first.
//
// Scintilla wraps the lines of a pane as it shows them (and five above), and the rest while the
// program is idle. A caret key whose target lies past what is wrapped so far makes it wrap every
// line of the text before it moves: seconds for 16 MiB just loaded, and again after each resize
// or change of font or colours. These keys wrap only the lines they pass and show: the caret
// lands where Scintilla puts it and the view shows what it shows with every line wrapped; only
// the scroll bar counts the lines not yet wrapped as one line each until they are.
class PaneNavigation {
public:
    explicit PaneNavigation(QsciScintilla& pane);
    ~PaneNavigation();
    PaneNavigation(const PaneNavigation&) = delete;
    PaneNavigation& operator=(const PaneNavigation&) = delete;

    // Carries out the Scintilla key command (an SCI_ message) when it is one of the caret moves
    // made here and the selection is a single stream; false leaves it to Scintilla.
    bool carryOut(int command);
    // The caret may have been placed other than by these moves (a click, an edit, another key):
    // the next move up or down starts from the caret's own x.
    void forgetColumn() { m_column.known = false; }
    // Wraps the lines the pane shows now, as painting them does, without showing anything.
    void wrapShownLines();

private:
    // A display line named by its document line and its row within it: wrapping lines elsewhere
    // does not move it.
    struct Place {
        long line = 0;
        long row = 0;
    };
    Place placeOfDisplayLine(long displayLine) const;
    long displayLineOf(Place place) const;
    Place topPlace() const;
    Place caretPlace(long position) const;
    void setTop(Place place);
    void wrapFrom(long displayLine);

    long upOrDown(long from, int direction, int x);
    long pageUpOrDown(long from, int direction, int x);
    long byOtherView(int command, long caret);
    int columnFor(long anchor, long caret);
    // Puts the selection and scrolls as a caret key does, and shows the caret at once.
    void select(long anchor, long caret);
    void scrollToCaret();
    long outsideLineEnd(long position, long direction) const;

    QsciScintilla& m_pane;
    // A view of the same text that never wraps: Scintilla's own commands that move along the
    // text rather than the screen run there, where nothing needs laying out.
    std::unique_ptr<QsciScintilla> m_plain;
    // The x a run of moves up and down keeps, and where the last of them left the selection.
    struct Column {
        bool known = false;
        long anchor = 0;
        long caret = 0;
        int x = 0;
    } m_column;
};
