/*
 * Exercises the elastic resizing component on a form holding a button, a label and a three-column
 * grid at fixed design bounds. Each test gets a component, runs a first pass at the design client
 * size of 792x534 as its base, then runs passes at other sizes. It checks geometry, fonts, column
 * widths and row heights against the base values scaled. passAt always resizes before it runs a
 * pass. Snapshot gathers what a pass may change, so a round trip back to the design size can be
 * compared for drift.
 */
#include "layout/ElasticMath.h"
#include "layout/FormFixture.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>

namespace {

// A form at its design client size on its design screen, with a button, a label
// and a data grid of three customised columns.
class ResizePassTest : public FormFixture {
protected:
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
    DataGrid* grid = nullptr;
    // The model has five rows and three columns; the grid takes its column count from this model,
    // so the widths set in SetUp have three sections to land on.
    QStandardItemModel model{5, 3};

    void SetUp() override
    {
        form->setFont(pixels(12));
        form->resize(792, 534);
        button = place(new QPushButton("OK", form.get()), "btnA", {10, 20, 100, 30});
        button->setFont(pixels(12));
        label = place(new QLabel("A", form.get()), "lblA", {200, 20, 150, 20});
        grid = place(new DataGrid(form.get()), "dbgrdA", {10, 100, 400, 200});
        grid->setModel(&model);
        const int widths[] = {80, 90, 100};
        for (int i = 0; i < 3; ++i) grid->setColumnWidth(i, widths[i]);
        // Lowered to 1 so the header's minimum cannot clamp the designed row height of 20, or a
        // scaled height below it.
        grid->verticalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setDefaultSectionSize(20);
    }

    // Compared with the defaulted ==; bounds and fonts are listed in the order button, label,
    // grid.
    struct Snapshot {
        QList<QRect> bounds;
        QList<int> fonts;
        QList<int> columns;
        int rowHeight = 0;
        int titleRow = 0;
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot snapshot() const
    {
        Snapshot s;
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(label), static_cast<QWidget*>(grid)}) {
            s.bounds << w->geometry();
            s.fonts << w->font().pixelSize();
        }
        for (int i = 0; i < grid->horizontalHeader()->count(); ++i) s.columns << grid->columnWidth(i);
        s.rowHeight = grid->verticalHeader()->defaultSectionSize();
        // The title row is taken as the horizontal header's maximum height, not its current
        // height.
        s.titleRow = grid->horizontalHeader()->maximumHeight();
        return s;
    }

    // Resizes first, so the pass that follows works from the size just set.
    void passAt(TElasticForm* c, QSize size)
    {
        form->resize(size);
        c->ResizeControls();
    }
};

TEST_F(ResizePassTest, PassesAtOtherSizesAndBackLeaveNoDrift)
{
    TElasticForm* c = component();
    int passes = 0;
    // Counts every pass that reports and checks that each report comes from the component itself;
    // the five passes before setSizing each report once.
    c->OnAfterResize = [&](QObject* sender) {
        EXPECT_EQ(sender, c);
        ++passes;
    };
    passAt(c, {792, 534});
    const Snapshot base = snapshot();
    EXPECT_EQ(base.bounds[0], QRect(10, 20, 100, 30));
    EXPECT_EQ(base.columns, QList<int>({80, 90, 100}));
    EXPECT_EQ(base.rowHeight, 20);

    // 1188x801 is 1.5 times 792x534 in both directions: the button at 10,20,100,30 goes to
    // 15,30,150,45 and its 12 px font goes to 18.
    passAt(c, {1188, 801});
    EXPECT_EQ(button->geometry(), QRect(15, 30, 150, 45));
    EXPECT_EQ(button->font().pixelSize(), 18);
    EXPECT_EQ(label->geometry(), QRect(300, 30, 225, 30));   // its text fits: the scaled bounds
    EXPECT_EQ(c->font().pixelSize(), 18);
    // Columns and rows follow the grid's inner extent, not its outer one.
    const int f = 2 * grid->frameWidth();
    // Example with a frame width of 1: f is 2 and colRatio is 598/398, about 1.5025, so 80 becomes
    // 120 and 100 becomes 150; rowRatio is 298/198, so the row of 20 becomes 30.
    const double colRatio = double(600 - f) / (400 - f), rowRatio = double(300 - f) / (200 - f);
    EXPECT_EQ(snapshot().columns, QList<int>({qRound(80 * colRatio), qRound(90 * colRatio), qRound(100 * colRatio)}));
    EXPECT_EQ(snapshot().rowHeight, qRound(20 * rowRatio));

    // These passes run at unrelated sizes before the return; the final snapshot must equal the
    // base exactly, so no rounding may carry from one pass to the next.
    passAt(c, {1001, 617});
    passAt(c, {700, 500});
    passAt(c, {792, 534});
    EXPECT_TRUE(snapshot() == base);
    EXPECT_EQ(passes, 5);

    // While the user drags the frame a pass changes nothing and reports nothing.
    c->setSizing(true);
    passAt(c, {1188, 801});
    EXPECT_TRUE(snapshot() == base);
    EXPECT_EQ(passes, 5);
}

TEST_F(ResizePassTest, ElasticFontOffLeavesEveryFont)
{
    TElasticForm* c = component();
    // Geometry still scales with ElasticFont off, as the button's bounds show; only the fonts stay
    // at 12.
    c->ElasticFont = false;
    passAt(c, {792, 534});
    passAt(c, {1188, 801});
    EXPECT_EQ(button->font().pixelSize(), 12);
    EXPECT_EQ(grid->font().pixelSize(), 12);
    EXPECT_EQ(c->font().pixelSize(), 12);
    EXPECT_EQ(button->geometry(), QRect(15, 30, 150, 45));
}

// A menu opens as a window of its own and takes no font from its bar: it grows and
// shrinks with the form's controls all the same, each menu from its own size.
TEST_F(ResizePassTest, MenusOfAMenuBarScaleWithTheControls)
{
    // The bar is a child placed at design bounds; its File menu gets no font of its own, while the
    // New submenu is set to 14 px.
    auto* bar = place(new QMenuBar(form.get()), "MainMenu1", {0, 0, 792, 22});
    QMenu* file = bar->addMenu("&File");
    QMenu* fileNew = file->addMenu("New");
    QFont own = pixels(14);
    fileNew->setFont(own);
    TElasticForm* c = component();
    passAt(c, {792, 534});
    // A font set in points reports a pixel size of -1, so the size is read in whichever unit the
    // menu's font carries.
    const int menuSize = file->font().pixelSize() > 0 ? file->font().pixelSize() : file->font().pointSize();
    ASSERT_GT(menuSize, 0);
    EXPECT_EQ(fileNew->font().pixelSize(), 14);

    passAt(c, {1188, 801});
    EXPECT_EQ(button->font().pixelSize(), 18);
    const QFont large = file->font();
    // At 1.5 times, the File menu's size goes through elasticRound, and New goes from 14 to 21
    // from its own size, not from the bar's.
    EXPECT_EQ(large.pixelSize() > 0 ? large.pixelSize() : large.pointSize(), layout::elasticRound(menuSize * 1.5));
    EXPECT_EQ(fileNew->font().pixelSize(), 21);

    passAt(c, {792, 534});
    // Back at the design size, both menus return to their first sizes.
    EXPECT_EQ(file->font().pixelSize() > 0 ? file->font().pixelSize() : file->font().pointSize(), menuSize);
    EXPECT_EQ(fileNew->font().pixelSize(), 14);
}

// A main window's own menu bar lies outside its client area, with the controls' fonts
// all the same: the bar and its menus scale from their own sizes.
TEST_F(ResizePassTest, AMainWindowsOwnMenuBarAndMenusScaleWithTheControls)
{
    QMainWindow window;
    window.setFont(pixels(12));
    window.setCentralWidget(new QWidget);
    window.menuBar()->setFont(pixels(13));
    QMenu* file = window.menuBar()->addMenu("&File");
    file->setFont(pixels(14));
    auto* c = new TElasticForm(&window);
    c->setDesign({{1448, 908}, 120, {800, 600}, {792, 534}, {303, 145}, 12});
    QList<QList<int>> shown;
    // The bar at 13 px and the menu at 14 px are expected at 19 and 21 after the larger pass, and
    // back at 13 and 14 after the last, each from its own size.
    for (const QSize size : {QSize(792, 534), QSize(1188, 801), QSize(792, 534)}) {
        window.resize(size);
        c->ResizeControls();
        shown << QList<int>{window.menuBar()->font().pixelSize(), file->font().pixelSize()};
    }
    EXPECT_EQ(shown, QList<QList<int>>({{13, 14}, {19, 21}, {13, 14}}));
}

TEST_F(ResizePassTest, HiddenControlsComeBackAsRecorded)
{
    auto* hidden = place(new QPushButton(form.get()), "btnNeverShown", {10, 60, 100, 30});
    hidden->hide();
    TElasticForm* c = component();
    // SetUp hides the controls before any pass; the first ResizeControls shows them again but
    // leaves hidden the control that was hidden before SetUp.
    c->SetUp();
    EXPECT_TRUE(c->controlsHidden());
    EXPECT_TRUE(button->isHidden());
    c->ResizeControls();
    EXPECT_FALSE(c->controlsHidden());
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(hidden->isHidden());

    // Restoring applies the visibility recorded at the last hiding.
    button->hide();
    // The button hidden by hand after the pass is shown anyway, because the recorded visibility
    // wins over the present one.
    c->RestoreControls();
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(hidden->isHidden());
}

TEST_F(ResizePassTest, GridColumnsScaleOnlyWhenDesignedAndTheirDataOpen)
{
    FixtureDataSet closed;
    closed.Active = false;
    FixtureDataSource source;
    source.DataSet = &closed;
    const struct {
        const char* name;
        QList<int> widths;
        QObject* dataSource;
        QList<int> expected;   // after a pass at 1.5 times the size; 0: scaled with the column ratio
    } cases[] = {
        {"untouched two columns of 64", {64, 64}, nullptr, {64, 64}},
        {"64 and 65 are designed", {64, 65}, nullptr, {0, 0}},
        {"data set closed at capture", {80, 90}, &source, {80, 90}},
    };
    // Two columns both at 64 keep their widths, 64 and 65 scale, and a grid whose DataSource names
    // a closed data set keeps its widths.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        form = std::make_unique<FixtureForm>();
        form->resize(792, 534);
        QStandardItemModel m(2, 2);
        auto* g = place(new DataGrid(form.get()), "dbgrdCase", {10, 100, 400, 200});
        g->DataSource = k.dataSource;
        g->setModel(&m);
        for (int i = 0; i < 2; ++i) g->setColumnWidth(i, k.widths[i]);
        TElasticForm* c = component();
        passAt(c, {792, 534});
        passAt(c, {1188, 801});
        // The ratio is the grid's inner width after the pass over its inner width before.
        const double ratio = double(600 - 2 * g->frameWidth()) / (400 - 2 * g->frameWidth());
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(g->columnWidth(i), k.expected[i] ? k.expected[i] : qRound(k.widths[i] * ratio));
        EXPECT_EQ(g->geometry(), QRect(15, 150, 600, 300));
        // Resetting here destroys the grid while m, the model it shows, is still alive.
        form.reset();
    }
}

// A grid's frame is its width less its client width: a vertical scroll bar takes
// room from the columns as the border does.
TEST_F(ResizePassTest, AVerticalScrollBarCountsInTheGridsFrame)
{
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TElasticForm* c = component();
    passAt(c, {792, 534});
    passAt(c, {1188, 801});
    // The scroll bar's width joins both frames: with a frame width of 1 and a 17 px bar, f is 19
    // and the ratio is 581/381, so 80 becomes 122.
    const int f = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    // Ensures the bar really has width; otherwise this ratio could not be told apart from the
    // plain one.
    ASSERT_GT(f, 2 * grid->frameWidth());
    const double ratio = double(600 - f) / (400 - f);
    EXPECT_EQ(snapshot().columns, QList<int>({qRound(80 * ratio), qRound(90 * ratio), qRound(100 * ratio)}));
}

TEST_F(ResizePassTest, GridSettingsKeepWhatTheyProtect)
{
    const struct {
        const char* setting;
        bool value;
        QList<int> columns;   // after the grid widened its columns by one and a pass at 1.5 times; empty: scaled
        int gridFont;
    } cases[] = {
        {"GridFontResize", false, {}, 12},
        {"GridColumnWidthResize", false, {80, 90, 100}, 18},   // back to the recorded widths
        {"DBGridSelfResize", true, {81, 91, 101}, 18},        // the grid's own widths
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.setting);
        const int widths[] = {80, 90, 100};
        // Each case restores the widths and the grid font and removes the last case's component,
        // so only one setting at a time differs.
        for (int i = 0; i < 3; ++i) grid->setColumnWidth(i, widths[i]);
        grid->setFont(pixels(12));
        delete form->findChild<TElasticForm*>();
        TElasticForm* c = component();
        c->setProperty(k.setting, k.value);
        passAt(c, {792, 534});
        // Widening every column by one after the first pass stands for the grid's own change; the
        // setting decides whether 81, 91, 101 survive, revert to the recorded widths or scale.
        for (int i = 0; i < 3; ++i) grid->setColumnWidth(i, grid->columnWidth(i) + 1);
        passAt(c, {1188, 801});
        // Scaled, the first column passes 110 whether it starts from 80 or from 81.
        if (k.columns.isEmpty())
            EXPECT_GT(grid->columnWidth(0), 110);
        else
            EXPECT_EQ(snapshot().columns, k.columns);
        EXPECT_EQ(grid->font().pixelSize(), k.gridFont);
        EXPECT_EQ(button->font().pixelSize(), 18);
        // Returns the button and grid to their design sizes and fonts before the next case makes a
        // new component at this size.
        passAt(c, {792, 534});
    }
}

TEST_F(ResizePassTest, ColumnsAddedAfterCaptureAreCapturedAtTheNextPass)
{
    TElasticForm* c = component();
    passAt(c, {792, 534});
    // A fourth column of 50 is added after the first pass; the next pass records it, so the
    // reference count becomes 4 and 50 scales by the same inner ratio, to 75 with a frame width of
    // 1.
    model.insertColumn(3);
    grid->setColumnWidth(3, 50);
    passAt(c, {1188, 801});
    const double ratio = double(600 - 2 * grid->frameWidth()) / (400 - 2 * grid->frameWidth());
    EXPECT_EQ(c->frame(c->controlList().indexOf(grid)).RefColCount, 4);
    EXPECT_EQ(grid->columnWidth(3), qRound(50 * ratio));
}

TEST_F(ResizePassTest, PanelsRoundToNearestSectionsByElasticRound)
{
    // A bare header whose single section is 5 px, beside a status bar that has one 5 px panel.
    auto* header = place(new QHeaderView(Qt::Horizontal, form.get()), "hdrSections", {10, 320, 200, 20});
    QStandardItemModel columns(0, 1);
    header->setModel(&columns);
    header->setMinimumSectionSize(1);
    header->resizeSection(0, 5);
    auto* bar = place(new QStatusBar(form.get()), "StatusBar1", {0, 510, 792, 24});
    auto* panel = new QLabel("x");
    panel->setFixedWidth(5);
    bar->addWidget(panel);

    TElasticForm* c = component();
    passAt(c, {792, 534});
    EXPECT_EQ(c->controlList().indexOf(bar), -1);   // a status bar is adopted later, not collected
    // Adopted at its present bounds, which are still its design ones because the last pass ran at
    // 792x534.
    c->AddControl(bar);
    passAt(c, {1188, 801});   // 1.5 times the adopted size: 7.5 either way
    // Both start at 5 and reach 7.5; the panel is expected at 8 and the header section at 7.
    EXPECT_EQ(panel->width(), 8);
    EXPECT_EQ(header->sectionSize(0), 7);
}

TEST_F(ResizePassTest, LabelsGrowToTheirTextButNeverBelowTheirScaledBounds)
{
    // Its 40x10 box is too small for its text; at 1.5 times it moves to 15,720, keeps at least its
    // sizeHint width, and keeps a height of at least its scaled 15.
    auto* longText = place(new QLabel("A caption far longer than its box", form.get()), "lblLong", {10, 480, 40, 10});
    TElasticForm* c = component();
    passAt(c, {792, 534});
    passAt(c, {1188, 801});
    EXPECT_EQ(longText->pos(), QPoint(15, 720));
    EXPECT_GE(longText->width(), longText->sizeHint().width());
    EXPECT_GE(longText->height(), 15);
    EXPECT_EQ(label->geometry(), QRect(300, 30, 225, 30));   // short text: exactly its scaled bounds
}

TEST_F(ResizePassTest, ToolbarButtonsFollowTheRatioAcrossTheBar)
{
    auto* wide = place(new QToolBar(form.get()), "ToolBarWide", {0, 320, 400, 20});
    auto* tall = place(new QToolBar(form.get()), "ToolBarTall", {700, 0, 20, 400});
    for (QToolBar* t : {wide, tall}) {
        t->setIconSize({20, 20});
        t->setFont(pixels(12));
    }
    TElasticForm* c = component();
    passAt(c, {792, 534});
    // With a width ratio of 2 and a height ratio of 1.5, the wide bar's 20 px icons take the
    // height ratio and become 30, and the tall bar's take the width ratio and become 40.
    passAt(c, {1584, 801});   // twice as wide, one and a half times as high
    EXPECT_EQ(wide->iconSize(), QSize(30, 30));
    EXPECT_EQ(tall->iconSize(), QSize(40, 40));
    EXPECT_EQ(wide->font().pixelSize(), 12);   // a toolbar's fonts never scale
}

TEST_F(ResizePassTest, RebaseTakesThePresentPlaceAsTheNewReference)
{
    TElasticForm* c = component();
    passAt(c, {792, 534});
    passAt(c, {1584, 1068});
    button->setGeometry(40, 60, 300, 80);
    // Rebasing divides the present bounds by the present ratio of 2: 40,60,300,80 becomes the
    // reference 20,30,150,40, where the next pass at the design size puts the button.
    c->RebaseControl(button);
    const auto& r = c->frame(c->controlList().indexOf(button));
    EXPECT_EQ(QRect(r.RefLeft, r.RefTop, r.RefWidth, r.RefHeight), QRect(20, 30, 150, 40));
    passAt(c, {792, 534});
    EXPECT_EQ(button->geometry(), QRect(20, 30, 150, 40));
}

TEST_F(ResizePassTest, ZeroBasesStartNoPass)
{
    // With zero bases, the pass at 1.5 times neither reports, hides controls nor moves the button
    // from its design bounds.
    TElasticForm* c = component({0, 0});
    bool fired = false;
    c->OnAfterResize = [&](QObject*) { fired = true; };
    passAt(c, {1188, 801});
    EXPECT_FALSE(fired);
    EXPECT_FALSE(c->controlsHidden());
    EXPECT_EQ(button->geometry(), QRect(10, 20, 100, 30));
}

} // namespace
