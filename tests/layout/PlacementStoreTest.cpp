#include "layout/FormFixture.h"
#include "layout/FormWindowHook.h"
#include "layout/PlacementStore.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Forms that keep their placement in a store under a fresh configuration folder.
class PlacementStoreTest : public FormFixture {
protected:
    QTemporaryDir config;
    QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    const QString key = "Software\\Tamblor\\Placement";

    void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }
    void TearDown() override
    {
        form.reset();
        previousConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", previousConfig);
    }

    // A fresh form with `controls` buttons, the last one hidden, storing under `store`.
    TElasticForm* freshForm(int controls, const QString& store)
    {
        form = std::make_unique<FixtureForm>();
        form->setFont(pixels(12));
        for (int i = 0; i < controls; ++i)
            place(new QPushButton(form.get()), qPrintable(QString("btn%1").arg(i)), {10, 20 + 40 * i, 100, 30});
        form->findChild<QPushButton*>(QString("btn%1").arg(controls - 1))->setVisible(false);
        TElasticForm* c = component();
        c->ElFrmIniFile = store;
        return c;
    }

    void showAndActivate()
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QVariant entry(const QString& name) const
    {
        return QSettings(PlacementStore::fileOf(key), QSettings::IniFormat).value("frmFixture/" + name);
    }
};

TEST_F(PlacementStoreTest, WithoutAKeyNothingIsReadOrWritten)
{
    freshForm(2, "");
    showAndActivate();
    form->resize(500, 400);
    EXPECT_TRUE(QDir(config.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(PlacementStoreTest, ANormalFormReturnsAtTheSameFractionsOfAnotherScreen)
{
    {
        platform::ScopedScreenMetrics small({QSize(1000, 800), QSize(1000, 800), 96});
        freshForm(2, key);
        showAndActivate();
        FormWindowHook::setBounds(form.get(), {100, 80, 500, 400});
    }
    {
        EXPECT_EQ(entry("Total Controls").toInt(), 2);
        EXPECT_EQ(entry("Window State").toInt(), 0);
        EXPECT_DOUBLE_EQ(entry("Left").toDouble(), 0.1);
        EXPECT_DOUBLE_EQ(entry("Top").toDouble(), 0.1);
        EXPECT_DOUBLE_EQ(entry("Width").toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(entry("Height").toDouble(), 0.5);
        EXPECT_EQ(entry("Visible 0").toString(), "1");
        EXPECT_EQ(entry("Visible 1").toString(), "0");
        EXPECT_EQ(entry("wp length ").toInt(), 44);
        EXPECT_EQ(entry("wp showCmd").toInt(), 1);
        EXPECT_EQ(entry("wp NormPosRight").toInt(), 600);
    }

    platform::ScopedScreenMetrics large({QSize(1600, 1000), QSize(1600, 1024), 96});
    freshForm(2, key);
    auto* second = form->findChild<QPushButton*>("btn1");
    second->setVisible(true);
    showAndActivate();
    EXPECT_EQ(form->frameGeometry(), QRect(160, 100, 800, 500));
    EXPECT_TRUE(second->isHidden());   // as it was when stored
}

TEST_F(PlacementStoreTest, AMaximisedFormStoresItsStateWithoutBoundsAndOpensMaximised)
{
    TElasticForm* c = freshForm(2, key);
    showAndActivate();
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->isMaximized(); }));
    // Entries are never removed: only a store written afresh shows what a maximised save leaves out.
    ASSERT_TRUE(QFile::remove(PlacementStore::fileOf(key)));
    c->SavePlacement();
    EXPECT_EQ(entry("Window State").toInt(), 2);
    for (const char* bound : {"Left", "Top", "Width", "Height"}) EXPECT_FALSE(entry(bound).isValid()) << bound;
    freshForm(2, key);
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }));
}

TEST_F(PlacementStoreTest, AStoreWrittenForAnotherSetOfControlsIsIgnored)
{
    freshForm(2, key);
    showAndActivate();
    FormWindowHook::setBounds(form.get(), {100, 80, 500, 400});
    ASSERT_TRUE(entry("Left").isValid());

    TElasticForm* c = freshForm(3, key);
    form->show();
    EXPECT_EQ(form->frameGeometry(), c->target());
}

} // namespace
