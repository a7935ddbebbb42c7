#include "layout/FormFixture.h"
#include "layout/FormWindowHook.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <limits>

namespace {

// A shown form whose component counts its passes. The design screen is the
// current one: the form's target is its design size, 800 x 600, centred.
class FormWindowHookTest : public FormFixture {
protected:
    QPushButton* button = nullptr;
    TElasticForm* c = nullptr;
    int passes = 0;

    void SetUp() override
    {
        form->Position = "poScreenCenter";
        form->setFont(pixels(12));
        button = place(new QPushButton("OK", form.get()), "btnA", {10, 20, 100, 30});
        c = component();
        c->DesignFormClientWidth = 796;   // the offscreen frame is two pixels wide
        c->DesignFormClientHeight = 596;
        c->OnAfterResize = [this](QObject*) { ++passes; };
    }

    void showAndActivate()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override { FormWindowHook::setQuietPeriod(FormWindowHook::QuietMs); }

    // Until a drag the window system started has ended, however long its pause takes
    // on a busy machine.
    void waitForDragEnd() const { ASSERT_TRUE(QTest::qWaitFor([this] { return !c->sizing(); }, 60000)); }
    QSize outer() const { return form->frameGeometry().size(); }
    QSize frame() const { return outer() - form->size(); }
};

TEST_F(FormWindowHookTest, FirstShowPlacesTheFormAndLaysItOutOnce)
{
    platform::ScopedScreenMetrics wide({QSize(1920, 1050), QSize(1920, 1080), 96});
    form->setGeometry(5, 5, 300, 200);
    form->show();
    EXPECT_EQ(form->frameGeometry(), QRect(429, 178, 1061, 694));
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(button->isHidden());
    EXPECT_NEAR(button->width(), 133, 1);   // 100 on the design screen

    // Until the form has been activated its place is the component's.
    form->resize(500, 400);
    EXPECT_EQ(form->frameGeometry(), QRect(429, 178, 1061, 694));
    EXPECT_EQ(passes, 1);
}

TEST_F(FormWindowHookTest, OnlyASizeChangeOfMoreThanFivePixelsStartsAPass)
{
    showAndActivate();
    const QSize base = form->size();
    const struct {
        QSize by;
        int passes;
    } cases[] = {{{5, 0}, 0}, {{0, -5}, 0}, {{5, 5}, 0}, {{6, 0}, 1}, {{0, -6}, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.by.width() << " x " << k.by.height());
        form->resize(base);
        passes = 0;
        form->resize(base + k.by);
        EXPECT_EQ(form->size(), base + k.by);
        EXPECT_EQ(passes, k.passes);
    }
}

TEST_F(FormWindowHookTest, ABorderDragLaysOutOnceAtItsEnd)
{
    const struct {
        const char* name;
        bool proportions;
        QSize start, end;
        int passes;
    } cases[] = {
        {"free", false, {800, 600}, {900, 620}, 1},
        {"keeping proportions", true, {800, 600}, {900, 675}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c->MaintainProportions = k.proportions;
        showAndActivate();
        ASSERT_EQ(outer(), k.start);
        passes = 0;
        // The window system resizes the window step by step as the user drags; the
        // pause that ends the drag is held off until the last step, however slowly
        // a busy machine delivers them.
        FormWindowHook::setQuietPeriod(std::numeric_limits<int>::max());
        for (int step = 1; step <= 10; ++step) {
            if (step == 10) FormWindowHook::setQuietPeriod(FormWindowHook::QuietMs);
            const QSize to = k.start + QSize(10 * step, 2 * step);
            form->windowHandle()->resize(to - frame());
            ASSERT_TRUE(QTest::qWaitFor([&] { return outer() == to; })) << "step " << step;
            if (step < 10) {
                EXPECT_TRUE(c->sizing()) << "step " << step;
                EXPECT_EQ(passes, 0) << "step " << step;
            }
        }
        waitForDragEnd();
        EXPECT_EQ(outer(), k.end);
        EXPECT_EQ(passes, k.passes);
        EXPECT_EQ(button->height(), qRound(30 * form->height() / 596.0));
        EXPECT_FALSE(button->isHidden());
        // A fresh form for the next case.
        form = std::make_unique<FixtureForm>();
        SetUp();
    }
}

TEST_F(FormWindowHookTest, MaximiseAndRestoreLayOutAtEachSize)
{
    showAndActivate();
    const QRect normal = button->geometry();
    passes = 0;
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->isMaximized() && !c->controlsHidden(); }));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(button->height(), qRound(30 * form->height() / 596.0));

    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->isMaximized() && outer() == QSize(800, 600); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes == 2; }));
    EXPECT_EQ(button->geometry(), normal);
    EXPECT_FALSE(button->isHidden());
}

TEST_F(FormWindowHookTest, ShowingAgainLaysOutUnlessTheMouseWasLastOverTheForm)
{
    showAndActivate();
    auto showAgain = [this] {
        passes = 0;
        form->hide();
        form->show();
        return passes;
    };
    EXPECT_EQ(showAgain(), 1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_EQ(showAgain(), 0);
    // Moving the window by its title bar is a command of the window system's menu,
    // which ends the suppression.
    form->windowHandle()->setPosition(form->windowHandle()->position() + QPoint(20, 10));
    const QPoint moved = c->target().topLeft() + QPoint(20, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry().topLeft() == moved; }));
    EXPECT_EQ(showAgain(), 1);
}

TEST_F(FormWindowHookTest, AScreenChangeRescalesTheFormAndLaysItOut)
{
    platform::ScopedScreenMetrics designScreen({QSize(1440, 900), QSize(1440, 900), 96});
    c->DesignScreenWidth = 1440;
    c->DesignScreenHeight = 900;
    showAndActivate();
    const QRect before = form->frameGeometry();
    passes = 0;
    platform::ScopedScreenMetrics smaller({QSize(1024, 738), QSize(1024, 768), 96});
    QEvent moved(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(form.get(), &moved);
    EXPECT_EQ(form->frameGeometry(), layout::rescaled(before, {1440, 900}, {1024, 738}));
    EXPECT_EQ(c->DesignScreenWidth, 1024);
    EXPECT_GE(passes, 1);
    EXPECT_EQ(button->height(), qRound(30 * form->height() / 596.0));
    EXPECT_FALSE(button->isHidden());
}

// A work area reported again unchanged changes nothing; a smaller one never leaves
// the form larger than it, even a form that was larger than the one before.
TEST_F(FormWindowHookTest, AWorkAreaChangeKeepsTheFormOnTheScreen)
{
    platform::ScopedScreenMetrics wide({QSize(1920, 1050), QSize(1920, 1080), 96});
    showAndActivate();
    const QRect placed = form->frameGeometry();
    ASSERT_EQ(placed, QRect(429, 178, 1061, 694));
    passes = 0;
    emit form->screen()->availableGeometryChanged(form->screen()->availableGeometry());
    QEvent moved(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(form.get(), &moved);
    EXPECT_EQ(form->frameGeometry(), placed);
    EXPECT_EQ(passes, 0);

    form->windowHandle()->setGeometry(QRect(QPoint(0, 0), QSize(1924, 1054) - frame()).translated(
        form->geometry().topLeft() - form->frameGeometry().topLeft()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outer() == QSize(1924, 1054); }));
    waitForDragEnd();
    platform::ScopedScreenMetrics smaller({QSize(1440, 900), QSize(1440, 900), 96});
    QApplication::sendEvent(form.get(), &moved);
    EXPECT_EQ(form->frameGeometry(), QRect(0, 0, 1440, 900));
    EXPECT_GE(passes, 1);
    EXPECT_FALSE(button->isHidden());
}

TEST_F(FormWindowHookTest, TrackingLimitsBecomeTheFormsSizeLimits)
{
    platform::ScopedScreenMetrics screen1280({QSize(1280, 1000), QSize(1280, 1024), 96});
    c->MinimumTrackWidth = -50;
    c->MaximumTrackHeight = 700;
    showAndActivate();
    form->resize(300, 900);
    EXPECT_EQ(outer(), QSize(640, 700));
}

TEST_F(FormWindowHookTest, AnInactiveComponentLeavesTheFormAlone)
{
    c->Active = false;
    form->setGeometry(50, 60, 500, 400);
    showAndActivate();
    form->resize(700, 500);
    waitForDragEnd();
    EXPECT_EQ(form->geometry(), QRect(50, 60, 700, 500));
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(button->geometry(), QRect(10, 20, 100, 30));
}

TEST_F(FormWindowHookTest, TheBackgroundPictureIsTiledOrStretched)
{
    QPixmap picture(100, 50);
    picture.fill(Qt::red);
    {
        QPainter p(&picture);
        p.fillRect(0, 0, 1, 1, Qt::blue);   // the corner shows where each copy starts
    }
    for (const QString align : {"alNone", "alClient"}) {
        SCOPED_TRACE(align.toStdString());
        form = std::make_unique<FixtureForm>();
        SetUp();
        auto* image = place(new PictureBox(align, form.get()), "Image1", {0, 0, 100, 50});
        image->Picture = picture;
        c->setBkGrndImage(image);
        showAndActivate();
        EXPECT_TRUE(image->isHidden());
        const QImage shot = form->grab().toImage();
        if (align == "alNone") {
            // Each tile starts on the last column and row of the one before.
            for (const QPoint corner : {QPoint(198, 0), QPoint(99, 98), QPoint(297, 98)})
                EXPECT_EQ(shot.pixelColor(corner), QColor(Qt::blue)) << corner.x() << ", " << corner.y();
        } else {
            // One copy over the whole form: its corner pixel is eight wide and twelve high.
            EXPECT_EQ(shot.pixelColor(7, 11), QColor(Qt::blue));
            EXPECT_EQ(shot.pixelColor(99, 98), QColor(Qt::red));
        }
        EXPECT_EQ(shot.pixelColor(150, 120), QColor(Qt::red));
    }
}

} // namespace
