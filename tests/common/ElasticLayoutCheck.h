#pragma once

#include "dbwidgets/NavigatorButton.h"
#include "layout/ControlAccess.h"
#include "layout/FormWindowHook.h"
#include "layout/TElasticForm.h"
#include "platform/ScreenMetrics.h"

#include <QApplication>
#include <QHash>
#include <QTest>
#include <gtest/gtest.h>

// Shows `form` (built on a 1920 x 1050 screen, see LargeScreen) at the screen's
// size and checks what its resizing component made of the design: every control
// inside its parent and the client area, larger than designed, and no shown
// control over another of the same parent (the same page).
inline const platform::ScreenMetrics LargeScreen{QSize(1920, 1050), QSize(1920, 1080), 96};

// The component `field` of `form`, found by its name, with these design values, the
// Arial font of 12 pixels (the form's too), and the form at its design client size
// with every control of its own inside it.
inline void expectDesignedComponent(QWidget& form, TElasticForm* field, const QList<QPair<const char*, int>>& design)
{
    TElasticForm* c = form.findChild<TElasticForm*>("ElasticForm1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, field);
    for (const auto& [name, value] : design) EXPECT_EQ(c->property(name).toInt(), value) << name;
    EXPECT_EQ(c->font().family(), "Arial");
    EXPECT_EQ(c->font().pixelSize(), 12);
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_FLOAT_EQ(c->property("Version").toFloat(), 700.0f);
    EXPECT_EQ(form.size(), QSize(792, 534));
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) EXPECT_TRUE(form.rect().contains(w->geometry())) << qPrintable(w->objectName());
}

inline void expectFillsTheLargerScreen(QWidget& form, TElasticForm& c)
{
    QHash<QWidget*, QRect> designed;
    for (QWidget* w : form.findChildren<QWidget*>()) designed.insert(w, w->geometry());
    bool passed = false;
    c.OnAfterResize = [&](QObject*) { passed = true; };
    // No window manager maximises a test window: it is given the screen's size by hand.
    form.show();
    QTest::qWait(FormWindowHook::QuietMs + 100);
    form.resize(1920, 1050);
    QApplication::processEvents();
    ASSERT_TRUE(passed);
    ASSERT_EQ(form.size(), QSize(1920, 1050));

    const QRect client = form.rect();
    for (const auto& w : c.controlList()) {
        ASSERT_TRUE(w);
        const QString name = w->objectName();
        const QRect at = w->geometry();
        // Pages never shown keep Qt's first size; the page area is what they get.
        QWidget* parent = w->parentWidget();
        const QWidget* area = layout::isPage(parent) ? parent->parentWidget() : parent;
        EXPECT_TRUE(area->rect().contains(at)) << qPrintable(name);
        EXPECT_TRUE(client.contains(QRect(area->mapTo(&form, at.topLeft()), at.size()))) << qPrintable(name);
        ASSERT_TRUE(designed.contains(w));
        EXPECT_GT(at.width(), designed[w].width()) << qPrintable(name);
        EXPECT_GT(at.height(), designed[w].height()) << qPrintable(name);
    }
    // A navigator's captions and glyphs follow the font the pass gave the navigator.
    for (const dbw::NavigatorButton* b : form.findChildren<dbw::NavigatorButton*>())
        EXPECT_EQ(b->font().toString(), b->parentWidget()->font().toString())
            << qPrintable(b->parentWidget()->objectName());
    const QList<QPointer<QWidget>>& all = c.controlList();
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j) {
            QWidget* a = all[i];
            QWidget* b = all[j];
            if (a->parentWidget() != b->parentWidget() || !layout::visibleFlag(a) || !layout::visibleFlag(b)) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << qPrintable(a->objectName() + " " + b->objectName());
        }
}
