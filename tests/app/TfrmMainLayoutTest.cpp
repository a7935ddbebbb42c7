#include "app/AppFixture.h"
#include "layout/FormWindowHook.h"
#include "layout/TElasticForm.h"
#include "platform/ScreenMetrics.h"

#include <QTest>

namespace {

class TfrmMainLayoutTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        loginAs("admin", AdminPassword);
    }
};

TEST_F(TfrmMainLayoutTest, CarriesTheResizingComponentWithItsDesignValues)
{
    TElasticForm* c = frmMain->findChild<TElasticForm*>("ElasticForm1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, frmMain->ElasticForm1);
    const QList<QPair<const char*, int>> design{
        {"DesignScreenWidth", 1440}, {"DesignScreenHeight", 900},   {"DesignPixelsPerInch", 120},
        {"DesignFormWidth", 800},    {"DesignFormHeight", 609},     {"DesignFormClientWidth", 792},
        {"DesignFormClientHeight", 543}, {"DesignFormLeft", 581},   {"DesignFormTop", 250}};
    for (const auto& [name, value] : design) EXPECT_EQ(c->property(name).toInt(), value) << name;
    EXPECT_EQ(c->font().family(), "Arial");
    EXPECT_EQ(c->font().pixelSize(), 10);
    EXPECT_EQ(frmMain->font().pixelSize(), 10);   // the component's font is the form's
    EXPECT_FLOAT_EQ(c->property("Version").toFloat(), 700.0f);
}

TEST_F(TfrmMainLayoutTest, FillsAScreenLargerThanItsDesign)
{
    platform::ScopedScreenMetrics screen({QSize(1920, 1050), QSize(1920, 1080), 96});
    TElasticForm* c = frmMain->ElasticForm1;
    bool passed = false;
    c->OnAfterResize = [&](QObject*) { passed = true; };
    // Showing and resizing the window is what starts a pass.
    // The test screen is smaller than the one the metrics describe: the window is
    // given that screen's size by hand instead of being maximised.
    frmMain->show();
    frmMain->setWindowState(Qt::WindowNoState);
    // The window system answers showing maximised and restoring in its own time.
    QTest::qWait(FormWindowHook::QuietMs + 100);
    frmMain->resize(1920, 1050);
    QApplication::processEvents();
    ASSERT_TRUE(passed);
    ASSERT_EQ(frmMain->centralWidget()->width(), 1920);

    const QRect client = frmMain->centralWidget()->rect();
    QList<QWidget*> buttons;
    for (const auto& w : c->controlList()) {
        ASSERT_TRUE(w);
        EXPECT_TRUE(client.contains(w->geometry())) << qPrintable(w->objectName());
        if (qobject_cast<QPushButton*>(w.data()) && !w->isHidden()) buttons << w;
    }
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_GT(buttons[i]->width(), 257 * 2);
        EXPECT_GT(buttons[i]->font().pixelSize(), 12);
        for (int j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
                << qPrintable(buttons[i]->objectName() + " " + buttons[j]->objectName());
    }
    EXPECT_GT(frmMain->Label2->font().pixelSize(), 21);
    EXPECT_EQ(frmMain->Image1->geometry(), client);
}

} // namespace
