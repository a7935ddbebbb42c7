#include "CatalogueWindowFixture.h"
#include "common/ElasticLayoutCheck.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"

#include <QAbstractButton>
#include <QTabBar>

namespace {

class TfrmMusicMainLayoutTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
    }

    platform::ScopedScreenMetrics screen{LargeScreen};
};

TEST_F(TfrmMusicMainLayoutTest, CarriesTheResizingComponentWithItsDesignValues)
{
    form = std::make_unique<TfrmMusicMain>();
    expectDesignedComponent(*form, form->ElasticForm1,
                            {{"DesignScreenWidth", 1448}, {"DesignScreenHeight", 908}, {"DesignPixelsPerInch", 120},
                             {"DesignFormWidth", 800}, {"DesignFormHeight", 600}, {"DesignFormClientWidth", 792},
                             {"DesignFormClientHeight", 534}, {"DesignFormLeft", 303}, {"DesignFormTop", 145}});
}

TEST_F(TfrmMusicMainLayoutTest, FillsAScreenLargerThanItsDesign)
{
    form = std::make_unique<TfrmMusicMain>();
    // The tabs' captions follow the window's font, as designed and as scaled.
    QTabBar* tabs = form->PageControl1->tabBar();
    EXPECT_EQ(tabs->font().pixelSize(), 12);
    expectFillsTheLargerScreen(*form, *form->ElasticForm1);
    EXPECT_GT(tabs->font().pixelSize(), 12);
    EXPECT_EQ(tabs->font(), form->PageControl1->font());
}

// Shown on a 1920 x 1050 work area and not maximised, the window is centred at its
// design size scaled to the screen.
TEST_F(TfrmMusicMainLayoutTest, FirstShowsCentredOnTheScreen)
{
    form = std::make_unique<TfrmMusicMain>();
    form->show();
    EXPECT_EQ(form->frameGeometry(), QRect(429, 178, 1061, 694));
}

// Shown at its design size on its design screen, every navigator has room for its
// buttons: no caption is cut ("nter Multiple Par") and no glyph squeezed over it.
TEST_F(TfrmMusicMainLayoutTest, NavigatorButtonsHaveRoomForTheirCaptionsAtTheDesignSize)
{
    platform::ScopedScreenMetrics design{{QSize(1448, 908), QSize(1448, 908), 120}};
    form = std::make_unique<TfrmMusicMain>();
    form->show();
    ASSERT_EQ(form->frameGeometry().size(), QSize(800, 600));
    int checked = 0;
    for (int page = 0; page < form->PageControl1->count(); ++page) {
        form->PageControl1->setCurrentIndex(page);
        QCoreApplication::processEvents();   // the page's layouts run once it shows
        for (dbw::DBNavigator* nav : form->PageControl1->widget(page)->findChildren<dbw::DBNavigator*>()) {
            for (dbw::NavigatorButton* b : nav->buttons()) {
                SCOPED_TRACE((nav->objectName() + "." + b->objectName()).toStdString());
                ++checked;
                if (b->toolButtonStyle() == Qt::ToolButtonTextOnly)
                    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
                else
                    EXPECT_GE(b->width(), b->iconSize().width());
            }
        }
    }
    EXPECT_GT(checked, 100);
}

// The title and dealer record views show the component's font as the last pass
// scaled it, not the form's design font.
TEST_F(TfrmMusicMainLayoutTest, RecordViewsTakeTheScaledFont)
{
    form = std::make_unique<TfrmMusicMain>();
    expectFillsTheLargerScreen(*form, *form->ElasticForm1);
    const int scaled = form->ElasticForm1->font().pixelSize();
    ASSERT_GT(scaled, 12);
    for (dbw::DBGrid* grid : {form->dbgrdMusicMain, form->dbgrdlkRentalMusicDealers}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        int shown = 0;
        script.answerDialog([&](QDialog& d) {
            shown = dynamic_cast<dbw::RecordViewDialog&>(d).panel()->font().pixelSize();
            return int(QDialog::Rejected);
        });
        grid->cornerButton()->click();
        EXPECT_EQ(shown, scaled);
    }
}

} // namespace
