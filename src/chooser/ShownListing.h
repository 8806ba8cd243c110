#pragma once

#include <QListWidget>

// A list of what is in the file system: it reads its entries afresh each time it is shown and
// at once when what it lists changes while it is shown. Hidden, it holds nothing, so nothing it
// holds is ever stale.
class ShownListing : public QListWidget {
    Q_OBJECT
public:
    explicit ShownListing(QWidget* parent = nullptr);
    // Lists the entries now, if they are not listed yet.
    void ensureListed();

protected:
    // Fills the list from the file system.
    virtual void list() = 0;
    // What the list shows has changed.
    void changed();
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_listed = false;
};
