#include "layout/FormFixture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ElasticFormTest = FormFixture;

TEST_F(ElasticFormTest, OnlyAFormCarriesItAndOnlyOnce)
{
    QObject dataModule;
    QWidget child(form.get());
    for (QObject* owner : {static_cast<QObject*>(nullptr), &dataModule, static_cast<QObject*>(&child)}) {
        try {
            TElasticForm c(owner);
            ADD_FAILURE() << "accepted a non-form owner";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Owner of TElasticForm component must be a form");
        }
    }
    EXPECT_TRUE(dataModule.children().isEmpty());

    component();
    try {
        new TElasticForm(form.get());
        ADD_FAILURE() << "accepted a second component";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "A TElasticForm component already exists in frmFixture");
    }
    EXPECT_EQ(form->findChildren<TElasticForm*>().size(), 1);
}

TEST_F(ElasticFormTest, CreationDefaults)
{
    form->setFont(pixels(12));
    TElasticForm* c = component();
    EXPECT_EQ(c->objectName(), "ElasticForm1");
    EXPECT_FALSE(form->AutoSize);   // a self-sizing form would fight every pass
    EXPECT_EQ(c->font(), pixels(12));
    for (const char* on : {"ElasticHorizontal", "ElasticVertical", "ElasticFont", "GridColumnWidthResize",
                           "GridRowHeightResize", "GridFontResize", "FontWarning", "LookForExtraFonts",
                           "ResolutionIndependence", "Active"})
        EXPECT_TRUE(c->property(on).toBool()) << on;
    for (const char* off : {"MaintainProportions", "DBGridSelfResize"}) EXPECT_FALSE(c->property(off).toBool()) << off;
    EXPECT_EQ(c->property("MaximumTrackWidth").toInt(), 0);
    c->setProperty("Version", 5.0f);
    EXPECT_FLOAT_EQ(c->property("Version").toFloat(), 700.0f);
}

TEST_F(ElasticFormTest, CollectsNamedControlsAndOrdersThemByAlign)
{
    place(new AlignedPanel("alTop", form.get()), "pnlTopListedFirst", {0, 0, 792, 30});
    place(new QPushButton(form.get()), "btnPlain", {10, 100, 80, 25});
    place(new AlignedPanel("alBottom", form.get()), "pnlBottomHigher", {0, 400, 792, 30});
    place(new AlignedPanel("alTop", form.get()), "pnlTopListedLast", {0, 0, 792, 30});
    place(new AlignedPanel("alBottom", form.get()), "pnlBottomLower", {0, 500, 792, 30});
    place(new AlignedPanel("alNone", form.get()), "pnlUnaligned", {0, 200, 50, 50});

    auto* pages = place(new QTabWidget(form.get()), "PageControl1", {10, 140, 400, 200});
    auto* sheet = new QWidget;
    sheet->setObjectName("TabSheet1");
    pages->addTab(sheet, "One");
    place(new QLineEdit(sheet), "edOnPage", {5, 5, 100, 20});

    auto* nameless = new QWidget(form.get());
    place(new QLabel("inside", nameless), "lblInsideNameless", {0, 0, 50, 20});
    new QPushButton("no name", form.get());

    auto* tools = place(new QToolBar(form.get()), "ToolBar1", {0, 30, 792, 26});
    auto* bold = new QToolButton(tools);
    bold->setObjectName("tbBold");
    place(new QStatusBar(form.get()), "StatusBar1", {0, 510, 792, 24});

    auto* nav = place(new QWidget(form.get()), "dbNavTitles", {420, 140, 200, 25});
    auto* box = new QHBoxLayout(nav);
    auto* first = new QToolButton(nav);
    first->setObjectName("nbFirst");
    box->addWidget(first);

    place(new DataGrid(form.get()), "dbgrdTitles", {10, 350, 300, 100});
    auto* dialog = new QDialog(form.get());
    dialog->setObjectName("dlgOwnedByForm");

    TElasticForm* c = component();
    c->PrepareLayout();
    // Equal tops: the later-listed control first; bottoms from the lowest up; then
    // the rest in the order found.
    EXPECT_EQ(names(c->controlList()),
              QStringList({"pnlTopListedLast", "pnlTopListedFirst", "pnlBottomLower", "pnlBottomHigher", "btnPlain",
                           "pnlUnaligned", "PageControl1", "edOnPage", "lblInsideNameless", "ToolBar1",
                           "dbNavTitles", "dbgrdTitles"}));
    EXPECT_EQ(names(c->alignOrder()), names(c->controlList()));
    EXPECT_EQ(c->controlCount(), 12);
}

TEST_F(ElasticFormTest, PrepareLayoutPlacesTheFormForTheCurrentScreen)
{
    platform::ScopedScreenMetrics wide({QSize(1920, 1050), QSize(1920, 1080), 96});
    const struct {
        const char* name;
        QString position, border;
        bool resolutionIndependence;
        QRect expected;
    } cases[] = {
        {"screen centre", "poScreenCenter", "bsSizeable", true, {429, 178, 1061, 694}},
        {"designed place", "poDesigned", "bsSizeable", true, {402, 168, 1061, 694}},
        {"no border: the client size", "poScreenCenter", "bsNone", true, {435, 216, 1050, 618}},
        {"resolution dependence off: design size", "poScreenCenter", "bsSizeable", false, {560, 225, 800, 600}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        form = std::make_unique<FixtureForm>();
        form->Position = k.position;
        form->BorderStyle = k.border;
        form->setFont(pixels(12));
        TElasticForm* c = component();
        c->ResolutionIndependence = k.resolutionIndependence;
        c->PrepareLayout();
        EXPECT_EQ(c->target(), k.expected);
        if (k.resolutionIndependence) {
            EXPECT_DOUBLE_EQ(c->screenRatioH(), 1920.0 / 1448);
            EXPECT_DOUBLE_EQ(c->screenRatioV(), 1050.0 / 908);
            EXPECT_EQ(c->setUpFontSize(), 14);   // 13.88: past the half
        } else {
            EXPECT_DOUBLE_EQ(c->screenRatioH(), 1.0);
            EXPECT_DOUBLE_EQ(c->screenRatioV(), 1.0);
        }
    }
}

TEST_F(ElasticFormTest, AdoptedAlignedControlIsSortedInAndRecordsFollowTheirControls)
{
    form->resize(792, 534);
    auto* hidden = place(new QPushButton(form.get()), "btnPlain", {10, 100, 80, 25});
    hidden->hide();
    place(new AlignedPanel("alTop", form.get()), "pnlTop", {0, 40, 792, 30});
    TElasticForm* c = component();
    c->ResizeControls();
    auto* adopted = place(new AlignedPanel("alTop", form.get()), "pnlAdopted", {0, 0, 792, 20});
    c->AddControl(adopted);
    EXPECT_EQ(names(c->controlList()), QStringList({"pnlAdopted", "pnlTop", "btnPlain"}));
    EXPECT_EQ(c->controlCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QWidget* w = c->controlList()[i];
        const auto& r = c->frame(i);
        EXPECT_EQ(QRect(r.RefLeft, r.RefTop, r.RefWidth, r.RefHeight), w->geometry()) << qPrintable(w->objectName());
    }
    c->RestoreControls();   // each recorded visibility reaches its own control
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(adopted->isHidden());
    // The present layout is the new reference.
    EXPECT_EQ(c->baseClientWidth(), 792);
    EXPECT_EQ(c->baseClientHeight(), 534);
}

} // namespace
