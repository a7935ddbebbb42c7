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

// The preview of generated pages: page navigation, zoom, print, an outline of
// pages and the groups on them, and text search. Controls by objectName:
// btnFirst, btnPrior, btnNext, btnLast, lblPage, cbZoom, btnPrint, btnClose,
// tvOutline, edtSearch, btnFind; the page widget is "pageView".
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
    // Shows the next page after the current one (wrapping round) holding a text
    // that contains `text`, ignoring case; false when no page does.
    bool findNext(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomChosen(int index);
    void printPages();
    void refresh();
    void buildOutline();

    const PageDocument& doc;
    int page = 0;
    int zoom = 100;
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
