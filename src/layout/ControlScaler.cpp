#include "layout/ControlScaler.h"

#include "layout/ControlAccess.h"
#include "layout/ElasticMath.h"
#include "platform/ScreenMetrics.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <algorithm>

using namespace layout;

namespace {

using TFrame = TElasticForm::TFrame;

bool classIs(const QObject* o, const char* name) { return qstrcmp(o->metaObject()->className(), name) == 0; }

// A data grid: a grid bound to data, whose columns wait for its data set.
bool isDataGrid(const QObject* o) { return publishes(o, "Columns") || publishes(o, "DataSource"); }

} // namespace

QList<QWidget*> ControlScaler::panelsOf(QStatusBar* bar)
{
    QList<QWidget*> panels;
    for (QObject* o : bar->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !qobject_cast<QSizeGrip*>(w)) panels << w;
    }
    return panels;
}

namespace {

// The column items of a grid's Columns collection; none when the grid is bound to
// no data source or has no such collection.
QList<QObject*> columnItems(const QObject* grid)
{
    if (publishes(grid, "DataSource") && !objectProperty(grid, "DataSource")) return {};
    const QVariant v = readProperty(grid, "Columns");
    return v.isValid() ? v.value<QList<QObject*>>() : QList<QObject*>();
}

QObject* columnTitle(const QObject* item) { return publishes(item, "Font") ? objectProperty(item, "Title") : nullptr; }

int columnCount(const QTableView* grid) { return grid->horizontalHeader()->count(); }

// The grid's frame across `o`: its extent less its client extent, the scroll bar
// that takes room across it counted (the record indicator is part of the client
// area, a column of its own that keeps its size).
int gridFrame(const QTableView* grid, Qt::Orientation o)
{
    const QScrollBar* bar = o == Qt::Horizontal ? grid->verticalScrollBar() : grid->horizontalScrollBar();
    const QSize barSize = bar->isVisibleTo(grid) ? bar->sizeHint() : QSize(0, 0);
    return 2 * grid->frameWidth() + (o == Qt::Horizontal ? barSize.width() : barSize.height());
}

double ratioWithin(int extent, int refExtent, int frame, double fallback)
{
    return extent - frame > 0 && refExtent - frame > 0 ? double(extent - frame) / double(refExtent - frame) : fallback;
}

void resetGridFonts(TFrame& r, QTableView* grid)
{
    setFontSizeOf(grid, "Font", r.RefFontSize);
    if (publishes(grid, "TitleFont")) setFontSizeOf(grid, "TitleFont", r.RefTitleFontSize);
}

void fontStep(TFrame& r, QWidget* control)
{
    const TElasticForm& c = *r.Owner;
    if (!c.ElasticFont || classIs(control, "QToolBar")) return;
    const double ratio = c.passFontRatio();
    if (!asGrid(control) || c.GridFontResize) {
        for (int i = 0; i < r.ExtraFonts.size() && i < r.RefExtraFontSizes.size(); ++i)
            if (r.ExtraFonts[i].holder)
                setFontSizeOf(r.ExtraFonts[i].holder, r.ExtraFonts[i].property, elasticRound(r.RefExtraFontSizes[i] * ratio));
        if (publishes(control, "TitleFont")) setFontSizeOf(control, "TitleFont", elasticRound(r.RefTitleFontSize * ratio));
        setFontSizeOf(control, "Font", elasticRound(r.RefFontSize * ratio));
        if (publishes(control, "Columns") && r.ColumnsCustomised) {
            const QList<QObject*> items = columnItems(control);
            for (int i = 0; i < items.size() && i < r.RefColFontSizes.size(); ++i) {
                if (!items[i] || !publishes(items[i], "Font")) continue;
                setFontSizeOf(items[i], "Font", elasticRound(r.RefColFontSizes[i] * ratio));
                if (QObject* title = columnTitle(items[i]); title && publishes(title, "Font"))
                    setFontSizeOf(title, "Font", elasticRound(r.RefColTitleFontSizes[i] * ratio));
            }
        }
        if (publishes(control, "TabFont")) setFontSizeOf(control, "TabFont", elasticRound(r.RefTabFontSize * ratio));
    } else {
        resetGridFonts(r, asGrid(control));
    }
}

void rowStep(TFrame& r, QWidget* control, double vr, int height)
{
    const TElasticForm& c = *r.Owner;
    QTableView* grid = asGrid(control);
    if (!grid) return;
    if (publishes(grid, "DefaultRowHeight"))
        ControlScaler::setDefaultRowHeight(
            grid, c.GridRowHeightResize ? roundEven(r.RefDefaultRowHeight * vr) : r.RefDefaultRowHeight);
    if (!(publishes(grid, "DefaultRowHeight") || isDataGrid(grid)) || !r.DataSetActive) return;
    const double rowRatio = ratioWithin(height, r.RefHeight, gridFrame(grid, Qt::Vertical), vr);
    if (columnCount(grid) != r.RefColCount) {
        resetGridFonts(r, grid);
        ControlScaler::CaptureGridColumns(r, grid, c.screenRatioH(), c.screenRatioV());
    }
    int rowHeight = c.GridRowHeightResize ? roundEven(r.RefDefaultRowHeight * rowRatio) : r.RefDefaultRowHeight;
    if (isDataGrid(grid)) {
        if (c.GridRowHeightResize) rowHeight = rowHeightFloor(rowHeight, rowRatio, textHeight(grid));
        ControlScaler::setDefaultRowHeight(grid, rowHeight);
        if (publishes(grid, "TitleFont")) {
            int title = c.GridRowHeightResize ? roundEven(r.RefTitleRowHeight * rowRatio) : r.RefTitleRowHeight;
            if (c.GridRowHeightResize) title = titleRowFloor(title, rowHeight, r.TitleFontRatio);
            ControlScaler::setTitleRowHeight(grid, title);
        }
    } else {
        ControlScaler::setDefaultRowHeight(grid, rowHeight);
    }
}

} // namespace

int ControlScaler::titleRowHeight(const QTableView* grid)
{
    const QHeaderView* h = grid->horizontalHeader();
    if (h->isHidden()) return 0;
    return qBound(h->minimumHeight(), h->sizeHint().height(), h->maximumHeight());
}

void ControlScaler::setTitleRowHeight(QTableView* grid, int h) { grid->horizontalHeader()->setFixedHeight(qMax(h, 0)); }

int ControlScaler::defaultRowHeight(const QTableView* grid)
{
    const QVariant v = readProperty(grid, "DefaultRowHeight");
    return v.isValid() ? v.toInt() : grid->verticalHeader()->defaultSectionSize();
}

void ControlScaler::setDefaultRowHeight(QTableView* grid, int h)
{
    h = qMax(h, 1);
    if (writeProperty(grid, "DefaultRowHeight", h)) return;
    QHeaderView* v = grid->verticalHeader();
    v->setMinimumSectionSize(qMin(h, v->minimumSectionSize()));
    v->setDefaultSectionSize(h);
}

void ControlScaler::InitBounds(TFrame& r, const QWidget* control)
{
    r.RefLeft = control->x();
    r.RefTop = control->y();
    r.RefWidth = control->width();
    r.RefHeight = control->height();
}

void ControlScaler::CaptureControl(TFrame& r, QWidget* control, double hS, double vS, double fR)
{
    r.IsStatusBar = false;
    r.ExtraFonts.clear();
    if (control->parentWidget() && isTabSheet(control->parentWidget())) makeFontIndependent(control);
    if (publishes(control, "AllowHiding") && !boolProperty(control, "AllowHiding"))
        writeProperty(control, "AllowHiding", true);
    if (!isTabSheet(control)) CollectExtraFonts(r, control);
    // A menu bar's menus open as windows of their own, which take no font from the bar:
    // each scales from its own size, as the bar's other fonts do.
    if (auto* bar = qobject_cast<QMenuBar*>(control))
        for (QMenu* menu : bar->findChildren<QMenu*>()) r.ExtraFonts.append({menu, "font"});
    r.RefExtraFontSizes.clear();
    for (const auto& f : r.ExtraFonts) r.RefExtraFontSizes << fontSizeOf(f.holder, f.property);

    if (auto* header = qobject_cast<QHeaderView*>(control)) {
        r.PartCount = header->count();
        r.RefPartWidths.clear();
        for (int i = 0; i < r.PartCount; ++i) r.RefPartWidths << roundEven(header->sectionSize(i) * fR * hS);
    }
    QTableView* grid = asGrid(control);
    if (auto* bar = qobject_cast<QStatusBar*>(control)) {
        r.IsStatusBar = true;
        const QList<QWidget*> panels = panelsOf(bar);
        r.PartCount = panels.size();
        r.RefPartWidths.clear();
        // Capture changes the panels themselves.
        for (QWidget* p : panels) {
            p->setFixedWidth(roundEven(p->width() * hS));
            r.RefPartWidths << p->width();
        }
    } else if (auto* tools = qobject_cast<QToolBar*>(control)) {
        r.RefButtonHeight = roundEven(tools->iconSize().height() * vS);
        r.RefButtonWidth = roundEven(tools->iconSize().width() * hS);
        makeFontIndependent(tools);
    } else if (grid && publishes(grid, "DefaultColWidth")) {
        CaptureGridColumns(r, grid, hS, vS);
        r.RefTitleRowHeight = roundEven(titleRowHeight(grid) * vS);
        r.RefDefaultRowHeight = roundEven(defaultRowHeight(grid) * vS);
    }
    if (grid && publishes(grid, "DefaultRowHeight")) {
        r.RefTitleRowHeight = titleRowHeight(grid);
        r.RefDefaultRowHeight = roundEven(defaultRowHeight(grid) * vS);
        if (isDataGrid(grid)) {
            const int m = roundEven(textHeight(grid) * 1.2);
            if (r.RefDefaultRowHeight <= m) r.RefDefaultRowHeight = m + 1;
        }
    }
    r.DataSetActive = true;
    if (grid && publishes(grid, "DataSource"))
        if (QObject* dataSet = objectProperty(objectProperty(grid, "DataSource"), "DataSet"))
            r.DataSetActive = boolProperty(dataSet, "Active");

    r.RefLeft = roundEven(r.RefLeft * hS);
    r.RefTop = roundEven(r.RefTop * vS);
    r.RefWidth = roundEven(r.RefWidth * hS);
    r.RefHeight = roundEven(r.RefHeight * vS);
    if (grid || publishes(control, "DefaultRowHeight") || isDataGrid(control)) makeFontIndependent(control);

    r.DesignFontSize = fontSizeOf(control, "Font");
    r.RefFontSize = truncToZero(r.DesignFontSize * fR);
    for (int& size : r.RefExtraFontSizes) size = truncToZero(size * fR);
    if (publishes(control, "TitleFont")) {
        r.DesignTitleFontSize = fontSizeOf(control, "TitleFont");
        r.RefTitleFontSize = truncToZero(r.DesignTitleFontSize * fR);
        // Without a reference font size there is no proportion to keep.
        r.TitleFontRatio = r.RefFontSize > 0 ? double(r.RefTitleFontSize) / r.RefFontSize : 0.0;
    }
    if (publishes(control, "TabFont")) r.RefTabFontSize = truncToZero(fontSizeOf(control, "TabFont") * fR);
}

void ControlScaler::CollectExtraFonts(TFrame& r, QWidget* control)
{
    if (!r.Owner->LookForExtraFonts) return;
    r.ExtraFonts.clear();
    auto byName = [](const QObject* o) {
        QList<QMetaProperty> props;
        const QMetaObject* mo = o->metaObject();
        for (int i = 0; i < mo->propertyCount(); ++i) props << mo->property(i);
        std::stable_sort(props.begin(), props.end(),
                         [](const QMetaProperty& a, const QMetaProperty& b) { return qstricmp(a.name(), b.name()) < 0; });
        return props;
    };
    auto isFont = [](const QMetaProperty& p) { return p.metaType().id() == QMetaType::QFont; };
    auto objectOf = [](const QMetaProperty& p, const QObject* o) -> QObject* {
        if (!(p.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
        return p.read(o).value<QObject*>();
    };
    for (const QMetaProperty& p : byName(control)) {
        if (isFont(p)) {
            const QByteArray upper = QByteArray(p.name()).toUpper();
            if (upper != "FONT" && upper != "TITLEFONT" && upper != "TABFONT") r.ExtraFonts.append({control, p.name()});
            continue;
        }
        QObject* value = objectOf(p, control);
        if (!value || (value->isWidgetType() && isTabSheet(static_cast<QWidget*>(value)))) continue;
        for (const QMetaProperty& q : byName(value)) {
            if (isFont(q)) {
                r.ExtraFonts.append({value, q.name()});
            } else if (QObject* inner = objectOf(q, value)) {
                for (const QMetaProperty& f : byName(inner))
                    if (isFont(f)) r.ExtraFonts.append({inner, f.name()});
            }
        }
    }
}

void ControlScaler::CaptureGridColumns(TFrame& r, QTableView* grid, double hS, double vS)
{
    // Fonts follow the screen by its height: the font ratio is the vertical screen ratio.
    const double fR = vS;
    const int gridSize = fontSizeOf(grid, "Font");
    if (!publishes(grid, "DefaultRowHeight") && r.RefDefaultRowHeight == 0) {
        // Rows are taken once, as designed: later the grid shows the rows a pass gave
        // it. A data grid's rows follow its font, so at the font of the capture (its
        // reference size) they are the designed rows in that proportion.
        r.RefTitleRowHeight = titleRowHeight(grid);
        r.RefDefaultRowHeight = defaultRowHeight(grid);
        if (r.DesignFontSize > 0 && gridSize > 0 && gridSize != r.DesignFontSize)
            r.RefDefaultRowHeight = roundEven(r.RefDefaultRowHeight * double(gridSize) / r.DesignFontSize);
        if (platform::screenMetrics().resolution.height() < r.RefTitleRowHeight)
            r.RefTitleRowHeight = r.RefDefaultRowHeight;
    }
    const QList<int> lastColFontSizes = r.RefColFontSizes, lastColTitleFontSizes = r.RefColTitleFontSizes;
    r.RefColCount = columnCount(grid);
    r.RefColWidths = QList<int>(r.RefColCount, 0);
    r.RefColFontSizes = QList<int>(r.RefColCount, 0);
    r.RefColTitleFontSizes = QList<int>(r.RefColCount, 0);
    // Two columns of 64 pixels is an untouched grid: nobody designed those widths.
    r.ColumnsCustomised = !(r.RefColCount == 2 && grid->columnWidth(0) == 64 && grid->columnWidth(1) == 64);
    if (r.ColumnsCustomised && isDataGrid(grid) && r.DataSetActive) {
        const QList<QObject*> items = columnItems(grid);
        const double ratio = r.Owner->passFontRatio();
        // A column's reference, like every captured font's, is its size on this screen,
        // whatever size the window has at the capture: a column in the grid's font takes
        // the grid's reference; one a pass has already scaled keeps the reference it was
        // scaled from; any other font of its own is a designed size.
        auto reference = [&](int size, int gridNow, int gridRef, const QList<int>& last, int i) {
            if (size == gridNow) return gridRef;
            if (i < last.size() && last[i] > 0 && size == elasticRound(last[i] * ratio)) return last[i];
            return truncToZero(size * fR);
        };
        // The grid's fonts are at their references when a pass captures the columns,
        // at their designed sizes when the grid itself is being captured.
        const int gridRef = gridSize == r.RefFontSize ? gridSize : truncToZero(gridSize * fR);
        const int gridTitleSize = fontSizeOf(grid, "TitleFont");
        const int gridTitleRef =
            gridTitleSize == r.RefTitleFontSize ? gridTitleSize : truncToZero(gridTitleSize * fR);
        for (int i = 0; i < items.size() && i < r.RefColCount; ++i) {
            if (!items[i] || !publishes(items[i], "Font")) continue;
            const int size = reference(fontSizeOf(items[i], "Font"), gridSize, gridRef, lastColFontSizes, i);
            if (size != gridRef && gridRef > 0) {
                const int m = roundEven(textHeight(grid) * double(size) / gridRef);
                if (r.RefDefaultRowHeight <= m) r.RefDefaultRowHeight = m + 1;
            }
            r.RefColFontSizes[i] = size;
            if (QObject* title = columnTitle(items[i]); title && publishes(title, "Font"))
                r.RefColTitleFontSizes[i] =
                    reference(fontSizeOf(title, "Font"), gridTitleSize, gridTitleRef, lastColTitleFontSizes, i);
        }
    }
    for (int i = 0; i < r.RefColCount; ++i)
        r.RefColWidths[i] = r.ColumnsCustomised ? roundEven(grid->columnWidth(i) * hS) : grid->columnWidth(i);
}

void ControlScaler::ScaleControl(TFrame& r, QWidget* control)
{
    const TElasticForm& c = *r.Owner;
    const QWidget* client = c.clientArea();
    double hr = 1.0, vr = 1.0;
    fontStep(r, control);
    int left = r.RefLeft, width = r.RefWidth, top = r.RefTop, height = r.RefHeight;
    if (c.ElasticHorizontal) {
        hr = double(client->width()) / c.baseClientWidth();
        r.HorzRatio = hr;
        left = roundEven(r.RefLeft * hr);
        width = roundEven(r.RefWidth * hr);
    }
    if (c.ElasticVertical) {
        vr = double(client->height()) / c.baseClientHeight();
        r.VertRatio = vr;
        top = roundEven(r.RefTop * vr);
        height = roundEven(r.RefHeight * vr);
    }
    control->setGeometry(left, top, width, height);

    QTableView* grid = asGrid(control);
    if (c.ElasticHorizontal) {
        if (auto* bar = qobject_cast<QStatusBar*>(control); bar && r.IsStatusBar) {
            const QList<QWidget*> panels = panelsOf(bar);
            for (int i = 0; i < panels.size() && i < r.PartCount && i < r.RefPartWidths.size(); ++i)
                panels[i]->setFixedWidth(roundEven(r.RefPartWidths[i] * hr));
        }
        if (auto* header = qobject_cast<QHeaderView*>(control)) {
            r.PartCount = header->count();
            for (int i = 0; i < r.PartCount && i < r.RefPartWidths.size(); ++i)
                header->resizeSection(i, elasticRound(r.RefPartWidths[i] * hr));
        }
        if (grid && (publishes(grid, "DefaultColWidth") || isDataGrid(grid)) && r.DataSetActive) {
            const double colRatio = ratioWithin(width, r.RefWidth, gridFrame(grid, Qt::Horizontal), hr);
            if (columnCount(grid) != r.RefColCount) {
                resetGridFonts(r, grid);
                CaptureGridColumns(r, grid, c.screenRatioH(), c.screenRatioV());
            }
            if (r.ColumnsCustomised && (!c.DBGridSelfResize || publishes(grid, "DefaultColWidth")))
                for (int i = 0; i < r.RefColCount && i < columnCount(grid); ++i)
                    grid->setColumnWidth(i, c.GridColumnWidthResize ? roundEven(r.RefColWidths[i] * colRatio)
                                                                    : r.RefColWidths[i]);
        }
    }
    if (c.ElasticVertical) rowStep(r, control, vr, height);
    // Fonts again: the geometry step may have recaptured a grid's columns with their fonts.
    fontStep(r, control);
    if (c.ElasticVertical) rowStep(r, control, vr, height);

    if (auto* tools = qobject_cast<QToolBar*>(control); tools && classIs(tools, "QToolBar")) {
        const double ratio = tools->width() > tools->height() ? vr : hr;
        tools->setIconSize(QSize(truncToZero(r.RefButtonWidth * ratio), truncToZero(r.RefButtonHeight * ratio)));
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (publishes(label, "AutoSize") && boolProperty(label, "AutoSize")) {
            writeProperty(label, "AutoSize", false);
            writeProperty(label, "AutoSize", true);
        } else {
            // The label grows to its text at the new font but never below its scaled bounds.
            const QRect before = label->geometry();
            label->adjustSize();
            label->setGeometry(before.x(), before.y(), qMax(label->width(), before.width()),
                               qMax(label->height(), before.height()));
        }
    }
    if (publishes(control, "AutoSize") && boolProperty(control, "AutoSize")) {
        writeProperty(control, "AutoSize", false);
        writeProperty(control, "AutoSize", true);
    }
}

void ControlScaler::RebaseControl(TFrame& r, QWidget* control)
{
    const TElasticForm& c = *r.Owner;
    // A ratio of zero cannot be undone; the bounds stay as recorded.
    if (r.HorzRatio != 0.0 && r.VertRatio != 0.0) {
        r.RefLeft = roundEven(control->x() / r.HorzRatio);
        r.RefWidth = roundEven(control->width() / r.HorzRatio);
        r.RefTop = roundEven(control->y() / r.VertRatio);
        r.RefHeight = roundEven(control->height() / r.VertRatio);
        r.SavedVisible = visibleFlag(control);
        if (publishes(control, "Font")) r.RefFontSize = fontSizeOf(control, "Font");
    }
    if (r.HorzRatio == 0.0) return;
    QTableView* grid = asGrid(control);
    if (!c.DBGridSelfResize && grid && (publishes(grid, "DefaultColWidth") || isDataGrid(grid)) && r.DataSetActive)
        for (int i = 0; i < columnCount(grid) && i < r.RefColWidths.size(); ++i)
            r.RefColWidths[i] = roundEven(grid->columnWidth(i) / r.HorzRatio);
    if (auto* bar = qobject_cast<QStatusBar*>(control)) {
        const QList<QWidget*> panels = panelsOf(bar);
        for (int i = 0; i < panels.size() && i < r.RefPartWidths.size(); ++i) {
            panels[i]->setFixedWidth(roundEven(panels[i]->width() / r.HorzRatio));
            r.RefPartWidths[i] = panels[i]->width();
        }
    }
}
