#include "reportengine/PreviewWindow.h"

#include "platform/Dialogs.h"
#include "reportengine/PageModel.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PrinterDevice.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpt {

// Draws one page at the preview's zoom through the shared painting routine.
class PageView : public QWidget {
public:
    PageView(const PageDocument& document, QWidget* parent) : QWidget(parent), doc(document)
    {
        setObjectName(QStringLiteral("pageView"));
    }

    void setPage(int index, double percent)
    {
        page = index;
        zoom = percent;
        const double s = scale();
        setFixedSize(qMax(1, qRound(doc.setup.paperWidth * s)), qMax(1, qRound(doc.setup.paperHeight * s)));
        update();
    }

    // Marks these areas (page coordinates) of the page shown.
    void setMarks(QList<QRectF> areas)
    {
        marks = std::move(areas);
        update();
    }

    // The marked areas in this widget's coordinates, together.
    QRect markedArea() const
    {
        QRectF all;
        for (const QRectF& m : marks)
            all |= m;
        const double s = scale();
        return all.isEmpty() ? QRect() : QRectF(all.topLeft() * s, all.size() * s).toAlignedRect();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (page < 0 || page >= doc.pageCount())
            return;
        const double s = scale();
        painter.scale(s, s);
        // Under the text, as a highlighter pen marks paper.
        for (const QRectF& m : marks)
            painter.fillRect(m, QColor(255, 230, 0));
        paintPage(painter, doc.pages[page]);
    }

private:
    double scale() const { return deviceScale(logicalDpiX()) * zoom / 100.0; }

    const PageDocument& doc;
    int page = 0;
    double zoom = 100;
    QList<QRectF> marks;
};

namespace {

// Where characters `from` to `from + length` of `item` print, one area a line,
// laid out as the painter lays the text out in its box (in font pixels).
QList<QRectF> textAreas(const TextItem& item, int from, int length)
{
    QTextLayout layout(item.text, qtFont(item.font));
    QTextOption option(Qt::Alignment(textFlags(item.align, false) & Qt::AlignHorizontal_Mask));
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(layout.font()).leading();
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(fontPixelBox(item.rect).width());
        if (line.lineNumber() > 0)
            y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    QList<QRectF> areas;
    const int to = from + length;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = qMax(from, line.textStart());
        const int end = qMin(to, line.textStart() + line.textLength());
        if (start >= end)
            continue;
        const double x1 = line.cursorToX(start), x2 = line.cursorToX(end);
        constexpr double k = LengthsPerFontPixel;
        areas << QRectF(item.rect.left() + qMin(x1, x2) * k, item.rect.top() + line.y() * k, qAbs(x2 - x1) * k,
                        line.height() * k);
    }
    return areas;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(const PageDocument& document, QWidget* parent) : QDialog(parent), doc(document)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(!document.caption.isEmpty()      ? document.caption
                   : !document.reportName.isEmpty() ? document.reportName
                                                    : tr("Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* bar = new QHBoxLayout;
    auto* btnPrint = new QPushButton(tr("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Enter belongs to the search box: no button of the window takes it.
    btnPrint->setAutoDefault(false);
    bar->addWidget(btnPrint);
    btnFirst = toolButton(this, "btnFirst", QStringLiteral("|<"));
    btnPrior = toolButton(this, "btnPrior", QStringLiteral("<"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    btnNext = toolButton(this, "btnNext", QStringLiteral(">"));
    btnLast = toolButton(this, "btnLast", QStringLiteral(">|"));
    for (QWidget* w : {static_cast<QWidget*>(btnFirst), static_cast<QWidget*>(btnPrior), static_cast<QWidget*>(lblPage),
                       static_cast<QWidget*>(btnNext), static_cast<QWidget*>(btnLast)})
        bar->addWidget(w);
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->addItem(tr("100%"), 100);
    cbZoom->addItem(tr("Whole Page"), -int(WholePage));
    cbZoom->addItem(tr("Page Width"), -int(PageWidth));
    for (int p : {50, 75, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(p), p);
    bar->addWidget(cbZoom);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(tr("Find text"));
    bar->addWidget(edtSearch);
    auto* btnFind = toolButton(this, "btnFind", tr("Find"));
    bar->addWidget(btnFind);
    bar->addStretch();
    auto* btnClose = new QPushButton(tr("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    bar->addWidget(btnClose);

    scroll = new QScrollArea(this);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    view = new PageView(document, scroll);
    scroll->setWidget(view);

    tvOutline = new QTreeWidget(this);
    tvOutline->setObjectName(QStringLiteral("tvOutline"));
    tvOutline->setHeaderHidden(true);
    auto* split = new QSplitter(this);
    split->addWidget(tvOutline);
    split->addWidget(scroll);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(btnFirst, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { showPage(page - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { showPage(page + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { showPage(doc.pageCount() - 1); });
    connect(cbZoom, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    connect(btnPrint, &QPushButton::clicked, this, &PreviewWindow::printPages);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto find = [this] {
        if (!edtSearch->text().isEmpty())
            findNext(edtSearch->text());
    };
    connect(btnFind, &QToolButton::clicked, this, find);
    connect(edtSearch, &QLineEdit::returnPressed, this, find);
    connect(tvOutline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showPage(item->data(0, Qt::UserRole).toInt()); });
    buildOutline();
    refresh();
}

void PreviewWindow::buildOutline()
{
    // A node per page; below it the groups of the main report that start there,
    // named by the texts of their header.
    for (int i = 0; i < doc.pageCount(); ++i) {
        const Page& p = doc.pages[i];
        auto* pageNode = new QTreeWidgetItem(tvOutline, {tr("Page %1").arg(p.number)});
        pageNode->setData(0, Qt::UserRole, i);
        for (int b = 0; b < p.bands.size(); ++b) {
            if (p.bands[b].kind != BandKind::GroupHeader || p.bands[b].depth != 0)
                continue;
            QStringList words;
            for (const TextItem& t : p.texts)
                if (t.band == b && !t.text.isEmpty())
                    words << t.text;
            if (words.isEmpty())
                continue;
            auto* groupNode = new QTreeWidgetItem(pageNode, {words.join(QLatin1Char(' '))});
            groupNode->setData(0, Qt::UserRole, i);
        }
    }
    tvOutline->expandAll();
}

bool PreviewWindow::findNext(const QString& text)
{
    const int count = doc.pageCount();
    // Just after the last match when it lies on the page shown, else the page's top.
    const bool onThisPage = found.page == page;
    int item = onThisPage ? found.item : 0;
    int from = onThisPage ? found.from + 1 : 0;
    found = {};
    if (text.isEmpty() || count == 0) {
        markFound();
        return false;
    }
    // Every page once, and the page we started on again up to where we started.
    for (int step = 0; step <= count; ++step) {
        const int p = (page + step) % count;
        const QList<TextItem>& texts = doc.pages[p].texts;
        for (; item < texts.size(); ++item, from = 0) {
            const int at = int(texts[item].text.indexOf(text, from, Qt::CaseInsensitive));
            if (at >= 0) {
                found = {p, item, at, int(text.size())};
                page = p;
                refresh();
                return true;
            }
        }
        item = 0;
        from = 0;
    }
    markFound();
    return false;
}

QRect PreviewWindow::foundArea() const { return view->markedArea(); }

void PreviewWindow::markFound()
{
    if (found.page != page) {
        view->setMarks({});
        return;
    }
    const QList<QRectF> areas = textAreas(doc.pages[page].texts[found.item], found.from, found.length);
    view->setMarks(areas);
    const QRect area = view->markedArea();
    if (!area.isEmpty())
        scroll->ensureVisible(area.center().x(), area.center().y(), area.width() / 2 + 50, area.height() / 2 + 50);
}

void PreviewWindow::showPage(int index)
{
    page = qBound(0, index, qMax(0, doc.pageCount() - 1));
    refresh();
}

void PreviewWindow::setZoomPercent(int percent)
{
    mode = Percent;
    zoom = qBound(10, percent, 400);
    refresh();
}

void PreviewWindow::setZoomMode(ZoomMode m)
{
    mode = m;
    refresh();
}

void PreviewWindow::zoomChosen(int index)
{
    const int data = cbZoom->itemData(index).toInt();
    if (data > 0)
        setZoomPercent(data);
    else
        setZoomMode(ZoomMode(-data));
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (mode != Percent)
        refresh();
}

void PreviewWindow::refresh()
{
    if (mode != Percent) {
        const double s = deviceScale(logicalDpiX());
        const QSize area = scroll->viewport()->size();
        const double byWidth = area.width() / (doc.setup.paperWidth * s);
        const double byHeight = area.height() / (doc.setup.paperHeight * s);
        const double f = mode == PageWidth ? byWidth : qMin(byWidth, byHeight);
        zoom = qMax(10, int(f * 100));
    }
    view->setPage(page, zoom);
    markFound();
    const int count = doc.pageCount();
    lblPage->setText(tr("Page %1 of %2").arg(count ? page + 1 : 0).arg(count));
    btnFirst->setEnabled(page > 0);
    btnPrior->setEnabled(page > 0);
    btnNext->setEnabled(page + 1 < count);
    btnLast->setEnabled(page + 1 < count);
}

void PreviewWindow::printPages()
{
    platform::guarded([this] {
        PrinterDevice printer;
        if (printer.setup(doc))
            printer.render(doc, QString());
    });
}

} // namespace rpt
