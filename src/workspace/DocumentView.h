#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>

#include <functional>
#include <list>
#include <utility>
#include <vector>

// A document's drawn pages, shown one under the other (scrolled) or one at a time, at a scale:
// a page pixel as `scale` screen pixels, or as many as fit the view's width. Each page is
// drawn the first time it shows and kept while a few others are shown after it.
//
// Its keys: Page Down and Page Up scroll a screen, and one at a time go on to the next page (or
// back to the previous one) once the page's end (or its top) is in view; Home and End show the
// first and the last page.
class DocumentView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);

    // The pages' sizes in page pixels and what draws one; the view starts on the first page.
    void setPages(std::vector<QSize> sizes, std::function<QImage(int)> draw);
    int pageCount() const { return int(m_sizes.size()); }
    // The page shown, or in a scrolled view the one that holds the view's upper part, from 0.
    int currentPage() const { return m_current; }
    // Shows the page with its top at the view's top (`atEnd`: its foot at the view's foot).
    void showPage(int page, bool atEnd = false);

    // Screen pixels a page pixel.
    double scale() const { return m_scale; }
    void setScale(double scale);
    // The scale follows the view's width.
    bool fitsWidth() const { return m_fitWidth; }
    void setFitWidth(bool fit);
    bool pageByPage() const { return m_pageByPage; }
    void setPageByPage(bool pageByPage);

    // The scales zooming in and out steps through.
    static constexpr double kSmallest = 0.5;
    static constexpr double kLargest = 8.0;

signals:
    // The page shown or the scale changed.
    void placeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where page `page` lies in the content, in screen pixels.
    QRect pageRect(int page) const;
    QSize contentSize() const;
    void relayOut();
    void scrollScreen(int direction);
    int pageAtView() const;
    const QImage& imageOf(int page);
    double fitScale() const;

    std::vector<QSize> m_sizes;
    std::function<QImage(int)> m_draw;
    std::list<std::pair<int, QImage>> m_drawn; // most recently shown first
    double m_scale = 1.0;
    bool m_fitWidth = false;
    bool m_pageByPage = false;
    int m_current = 0;
    bool m_placing = false; // the view scrolls because a page was asked for
};
