#pragma once

#include "dbengine/DataSet.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/RecordViewDialog.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// A bar of record buttons over a data source, in any order and with duplicates.
// Each button is a NavigatorButton named "nb" + its kind ("nbFirst", a second one
// "nbFirst2") unless given a name. Pressing runs the button's handler, then its
// action (the data set's operation of that name; Filter and Locate open their
// dialogs, View the record view, Delete asks "Delete record?" first), all inside
// the application's error guard. Buttons follow the data set's state.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;

    NavigatorButton* addButton(NavButton kind, const QString& caption = {}, const QString& name = {});
    NavigatorButton* addCustomButton(const QString& name, const QString& caption, NavigatorButton::Handler handler);
    void setButtons(const QList<NavButton>& kinds);     // replaces every button
    QList<NavigatorButton*> buttons() const { return list; }
    NavigatorButton* button(NavButton kind) const;      // the first of that kind
    NavigatorButton* button(const QString& name) const;

    // Captions (true) or glyphs; glyphs come from the image list for buttons
    // given an image index, else the built-in ones, else the caption.
    void setShowCaptions(bool on);
    void setImageList(const QList<QIcon>& images);
    void setFlat(bool on);

    void setLocateDialog(LocateDialog* dialog) { locateDlg = dialog; }
    void setRecordViewDialog(RecordViewDialog* dialog) { viewDlg = dialog; }
    void setPageSize(int rows) { pageRows = rows; }
    void saveBookmark();                                 // for Restore Bookmark

    void press(NavigatorButton* b);
    void updateGlyph(NavigatorButton* b);
    void updateButtons();

private:
    void runAction(NavButton kind);
    db::DataSet* activeDataSet() const;

    DataLink* link;
    QHBoxLayout* box;
    QList<NavigatorButton*> list;
    QList<QIcon> images;
    bool captions = false;
    QPointer<LocateDialog> locateDlg;
    QPointer<RecordViewDialog> viewDlg;
    int pageRows = 10;
    db::Bookmark saved = db::NoBookmark;
};

} // namespace dbw
