#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QTreeWidget;

namespace rpt {

struct PageDocument;
class PageView;

// The preview of generated pages, titled with the report's title: page
// navigation, zoom, print, an outline of pages and the groups on them, and text
// search. Controls by objectName: btnFirst, btnPrior, btnNext, btnLast, lblPage,
// cbZoom, btnPrint, btnClose, tvOutline, edtSearch, btnFind; the page widget is
// "pageView". Enter in edtSearch finds the next match, as btnFind does.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum ZoomMode { Percent, WholePage, PageWidth };

    explicit PreviewWindow(const PageDocument& document, QWidget* parent = nullptr);

    int currentPage() const { return page; }  // 0-based
    void showPage(int index);
    void setZoomPercent(int percent);
    int zoomPercent() const { return zoom; }
    void setZoomMode(ZoomMode mode);
    // Finds the next occurrence of `text`, ignoring case, after the one found
    // last (from the current page's top when that lies on another page), wrapping
    // round at the end; shows its page, marks it and scrolls it into view. False,
    // with nothing marked, when no text holds it.
    bool findNext(const QString& text);
    // Where the mark of the last match lies, in the page widget's coordinates;
    // empty when nothing is marked.
    QRect foundArea() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomChosen(int index);
    void printPages();
    void refresh();
    void buildOutline();
    void markFound();

    const PageDocument& doc;
    int page = 0;
    int zoom = 100;
    // The last match: page, text item, position and length in its text.
    struct Found {
        int page = -1;
        int item = -1;
        int from = 0;
        int length = 0;
    } found;
    ZoomMode mode = Percent;
    PageView* view = nullptr;
    QScrollArea* scroll = nullptr;
    QLabel* lblPage = nullptr;
    QComboBox* cbZoom = nullptr;
    QTreeWidget* tvOutline = nullptr;
    QLineEdit* edtSearch = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
};

} // namespace rpt
