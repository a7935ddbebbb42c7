#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace rpt {

struct PageDocument;
class PageView;

// The preview of generated pages: page navigation, zoom and print. Controls by
// objectName: btnFirst, btnPrior, btnNext, btnLast, lblPage, cbZoom, btnPrint,
// btnClose; the page widget is "pageView".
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomChosen(int index);
    void printPages();
    void refresh();

    const PageDocument& doc;
    int page = 0;
    int zoom = 100;
    ZoomMode mode = Percent;
    PageView* view = nullptr;
    QScrollArea* scroll = nullptr;
    QLabel* lblPage = nullptr;
    QComboBox* cbZoom = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
};

} // namespace rpt
