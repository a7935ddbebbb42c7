#pragma once

#include "layout/TElasticForm.h"
#include "platform/ScreenMetrics.h"

#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

// A form as the form loader leaves it: its settings published by name.
class FixtureForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Position MEMBER Position)
    Q_PROPERTY(QString BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(bool AutoSize MEMBER AutoSize)
public:
    FixtureForm() { setObjectName("frmFixture"); }
    QString Position = "poDesigned";
    QString BorderStyle = "bsSizeable";
    bool AutoSize = true;
};

class AlignedPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Align MEMBER Align)
    Q_PROPERTY(bool AllowHiding MEMBER AllowHiding)
public:
    AlignedPanel(const QString& align, QWidget* parent) : QWidget(parent), Align(align) {}
    QString Align;
    bool AllowHiding = false;
};

// An image control: its picture, and how it is aligned on its parent.
class PictureBox : public AlignedPanel {
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ picture)
public:
    using AlignedPanel::AlignedPanel;
    QPixmap picture() const { return Picture; }
    QPixmap Picture;
};

class FixtureDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active MEMBER Active)
public:
    bool Active = true;
};

class FixtureDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSet MEMBER DataSet)
public:
    QObject* DataSet = nullptr;
};

// Publishes what the program's data grid publishes.
class DataGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QObject* DataSource MEMBER DataSource)
    Q_PROPERTY(QFont TitleFont READ titleFont WRITE setTitleFont)
public:
    using QTableView::QTableView;
    QObject* DataSource = nullptr;
    QFont titleFont() const { return horizontalHeader()->font(); }
    void setTitleFont(const QFont& f) { horizontalHeader()->setFont(f); }
};

inline QFont pixels(int size)
{
    QFont f("Arial");
    f.setPixelSize(size);
    return f;
}

template <typename W>
W* place(W* w, const char* name, QRect r)
{
    w->setObjectName(name);
    w->setGeometry(r);
    return w;
}

class FormFixture : public testing::Test {
protected:
    // The design screen is the current one unless a test says otherwise.
    platform::ScopedScreenMetrics screen{{QSize(1448, 908), QSize(1448, 908), 120}};
    std::unique_ptr<FixtureForm> form = std::make_unique<FixtureForm>();

    TElasticForm* component(QSize designScreen = {1448, 908})
    {
        auto* c = new TElasticForm(form.get());
        c->DesignScreenWidth = designScreen.width();
        c->DesignScreenHeight = designScreen.height();
        c->DesignFormWidth = 800;
        c->DesignFormHeight = 600;
        c->DesignFormClientWidth = 792;
        c->DesignFormClientHeight = 534;
        c->DesignFormLeft = 303;
        c->DesignFormTop = 145;
        return c;
    }

    static QStringList names(const QList<QPointer<QWidget>>& list)
    {
        QStringList r;
        for (const auto& w : list) r << (w ? w->objectName() : "<gone>");
        return r;
    }
};

