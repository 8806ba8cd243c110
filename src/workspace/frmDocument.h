#pragma once

#include "document/Document.h"
#include "document/FontBook.h"
#include "document/PageLayout.h"
#include "io/Location.h"

#include <QMainWindow>

class DocumentView;
class FileLayer;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;

// A word-processor document's pages as geoWrite draws them, in the document's own fonts: found
// on its disk or in its folder, and in the fonts place the window remembers. Scrolled or a page
// at a time, at 100 %, 200 % or the window's width; the pages saved as one PDF, a page as a PNG
// picture. One instance; its close box discards it.
class frmDocument : public QMainWindow {
    Q_OBJECT
public:
    // Its fonts are found and its pages saved through the file layer.
    frmDocument(QWidget* owner, FileLayer& files);
    ~frmDocument() override;

    // Shows a document read at a place, and what was read of it, from its first page.
    void showDocument(const Location& where, Document document, const QString& facts);

    // Where fonts are looked for once the document's own place lacks them: a folder of CVT
    // files or a disk image; empty for none. Kept across runs.
    QString fontsPlace() const { return m_fontsPlace; }
    // Sets it and lays the document out again with the fonts found.
    void setFontsPlace(const QString& place);

    const layout::DocumentLayout& pages() const { return m_pages; }
    const Document& document() const { return m_document; }
    const FontBook& fonts() const { return m_fonts; }
    // The page shown, from 0.
    int currentPage() const;

    DocumentView* picPages = nullptr;
    QLabel* lblFacts = nullptr;
    QLabel* lblPage = nullptr;
    QLabel* lblZoom = nullptr;

    QMenu* File = nullptr;
    QMenu* View = nullptr;
    QMenu* Go = nullptr;
    QAction* mnuOpenDocument = nullptr;
    QAction* mnuSavePdf = nullptr;
    QAction* mnuSavePng = nullptr;
    QAction* mnuFontsPlace = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuScrolled = nullptr;
    QAction* mnuPageByPage = nullptr;
    QAction* mnuZoom100 = nullptr;
    QAction* mnuZoom200 = nullptr;
    QAction* mnuFitWidth = nullptr;
    QAction* mnuZoomIn = nullptr;
    QAction* mnuZoomOut = nullptr;
    QAction* mnuPreviousPage = nullptr;
    QAction* mnuNextPage = nullptr;
    QAction* mnuFirstPage = nullptr;
    QAction* mnuLastPage = nullptr;

signals:
    // File > Open Document... asks the window that reads documents.
    void openDocumentAsked();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape and Ctrl+W close the window as its close box does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    // Finds the fonts, lays the pages out and shows them from `page` on.
    void layOutPages(int page);
    void showPlace();
    void zoomBy(int steps);
    void savePdf();
    void savePng();
    void chooseFontsPlace();
    // A save dialog's answer: a file name in the document's folder to start from.
    QString askSavePath(const char* name, const QString& title, const QString& filter,
                        const QString& suffix, const QString& fileName);
    QString documentName() const;

    FileLayer& m_files;
    Location m_where;
    Document m_document;
    QString m_facts;
    FontBook m_fonts;
    QStringList m_fontNotes;
    layout::DocumentLayout m_pages;
    QString m_fontsPlace;
    QActionGroup* m_zooms = nullptr;
};
