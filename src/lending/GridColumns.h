#pragma once

#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/GridColumn.h"
#include "dbwidgets/RecordViewPanel.h"
#include "dbwidgets/SharedActions.h"
#include "layout/TElasticForm.h"
#include "lending/LoanService.h"
#include "platform/Dialogs.h"
#include "platform/ShellOpenAction.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <initializer_list>
#include <utility>

namespace lending {

// A grid column of the lending windows: a field, its width in characters and its title.
inline dbw::GridColumn column(const char* field, int width, const char* title, bool readOnly = false)
{
    dbw::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.width = width;
    c.title = QString::fromLatin1(title);
    c.readOnly = readOnly;
    return c;
}

// A column edited through a drop-down of the values of `listField` in `list`.
inline dbw::GridColumn pickList(const char* field, int width, const char* title, db::DataSource* list,
                                const char* listField, const char* editorName)
{
    dbw::GridColumn c = column(field, width, title);
    c.editor = dbw::GridColumn::Editor::LookupList;
    c.lookupSource = list;
    c.lookupField = QString::fromLatin1(listField);
    c.editorName = QString::fromLatin1(editorName);
    return c;
}

inline dbw::RecordViewField viewField(const char* field, const char* label, bool readOnly = false)
{
    dbw::RecordViewField f;
    f.field = QString::fromLatin1(field);
    f.label = QString::fromLatin1(label);
    f.readOnly = readOnly;
    return f;
}

// The Edit and Help menus of the lending windows, with the main window's actions.
// The frame every lending window shares: the design client area, from which its
// resizing component scales, the menu bar and, below it, the page control.
struct WindowFrame {
    TElasticForm* elastic;
    QMenuBar* menu;
    dbw::PageControl* pages;
};

inline WindowFrame windowFrame(QDialog* window, const TElasticForm::Design& design)
{
    window->resize(792, 534);
    WindowFrame f;
    f.elastic = new TElasticForm(window);
    f.elastic->setDesign(design);
    f.menu = dbw::place<QMenuBar>(window, "MainMenu1", {0, 0, 792, 22});
    f.pages = dbw::place<dbw::PageControl>(window, "PageControl1", {0, 24, 792, 510});
    f.pages->setTabsAsButtons(true);
    return f;
}

// "&File" with "&Print" holding the window's reports, given as object name and
// caption, then a separator and "Close".
struct FileMenu {
    QMenu* file;
    QMenu* print;
    QList<QAction*> reports;
    QAction* close;
};

inline FileMenu fileMenu(QMenuBar* bar, std::initializer_list<std::pair<const char*, const char*>> reports)
{
    FileMenu m;
    m.file = bar->addMenu(QStringLiteral("&File"));
    m.file->setObjectName(QStringLiteral("File1"));
    m.print = m.file->addMenu(QStringLiteral("&Print"));
    m.print->setObjectName(QStringLiteral("Print1"));
    for (const auto& [name, caption] : reports) {
        QAction* a = m.print->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        m.reports << a;
    }
    m.file->addSeparator();
    m.close = m.file->addAction(QStringLiteral("Close"));
    m.close->setObjectName(QStringLiteral("Exit1"));
    return m;
}

inline QMenu* editMenu(QMenuBar* bar)
{
    const SharedActions& shared = sharedActions();
    QMenu* menu = bar->addMenu(QStringLiteral("&Edit"));
    menu->setObjectName(QStringLiteral("Edit1"));
    dbw::addSharedActions(menu, {shared.EditUndo1, nullptr, shared.EditCut1, shared.EditCopy1, shared.EditPaste1,
                                 nullptr, shared.SearchFind1, shared.SearchReplace1});
    return menu;
}

inline QMenu* helpMenu(QMenuBar* bar)
{
    const SharedActions& shared = sharedActions();
    QMenu* menu = bar->addMenu(QStringLiteral("Help"));
    menu->setObjectName(QStringLiteral("Help1"));
    dbw::addSharedActions(menu, {shared.HelpContents1, shared.HelpTopicSearch1});
    return menu;
}

// The lending windows' questions: Yes and No, going on only on Yes.
inline bool confirmed(const QString& question)
{
    return platform::messageDlg(question, platform::MsgType::Information, platform::mbYes | platform::mbNo)
           == platform::mbYes;
}

// A "DueDate" cell of an overdue loan is bold and red.
inline void overdueStyle(const QString& field, int, bool, const QVariant& value, dbw::CellStyle& style)
{
    if (field == QLatin1String("DueDate") && LoanService::isOverdue(value)) {
        style.font.setBold(true);
        style.foreground = Qt::red;
    }
}

// The names of the components of a list page.
struct ListPageNames {
    const char* navigator;
    const char* locate;
    const char* locateField;
    const char* button;
    const char* caption;
    const char* grid;
    bool refresh = false;   // a Refresh button after Last
};

struct ListPage {
    dbw::DBNavigator* navigator;
    dbw::LocateDialog* locate;
    QPushButton* button;
    dbw::DBGrid* grid;
};

// The title list and the part list of the lending windows' first two pages.
inline QList<dbw::GridColumn> titleColumns()
{
    return {column("Composer", 35, "Composer"), column("Title", 75, "Title"), column("Genre", 35, "Genre"),
            column("Style", 35, "Style"), column("CompositionYear", 4, "CompositionYear"),
            column("ArrangedBy", 50, "Arranged By"), column("TranscribedBy", 50, "Transcribed By"),
            column("ReferenceNum", 5, "Ref #")};
}

inline QList<dbw::GridColumn> partColumns()
{
    return {column("Part", 25, "Instrumentation"), column("NumOfCopies", 10, "#  of Copies"),
            column("NumOfCopiesMissing", 4, "Copies Missing"), column("Publisher", 50, "Publisher"),
            column("ReferenceNum", 5, "Ref #")};
}

// The borrower panels of the lending windows.
inline QList<dbw::RecordViewField> borrowerPanelFields()
{
    return {viewField("LastName", "Last Name"), viewField("FirstName", "First Name"),
            viewField("Address1", "Address1"), viewField("Address2", "Address2"),
            viewField("City", "City"), viewField("State", "State"), viewField("Zip", "Zip"),
            viewField("HomePhone", "Home Phone"), viewField("OfficePhone", "OfficePhone"),
            viewField("OtherPhone", "Other Phone"), viewField("EmailAddress", "Email Address"),
            viewField("IdentificationNumber", "Identification #")};
}

// The read-only panel of the borrower copy that follows the current loan or request.
inline dbw::RecordViewPanel* borrowerPanel(QWidget* page, const QRect& at)
{
    auto* panel = dbw::place<dbw::RecordViewPanel>(page, "wwRecordViewPanel1", at);
    panel->setLayoutStyle(dbw::RecordViewPanel::Layout::Grid, 4);
    panel->setReadOnly(true);
    panel->setFields(borrowerPanelFields());
    panel->setDataSource(dmTamblorMain->dsBorrowersResult);
    return panel;
}

// A shared table opened as the detail of `master` on `fields`, and closed and unlinked again.
inline void openDetail(db::Table& table, db::DataSource* master, const char* fields)
{
    table.setMasterSource(master);
    table.setMasterFields(QString::fromLatin1(fields));
    table.open();
}

// A list's narrowing through the Filter dialog belongs to the window that set it: the
// next window opening the table shows every row again.
inline void closeList(db::Table& table)
{
    table.close();
    table.setUserFilter({});
}

inline void closeDetail(db::Table& table)
{
    closeList(table);
    table.setMasterSource(nullptr);
    table.setMasterFields(QString());
}

// The first two pages alike: a navigator with text buttons and its locate dialog, a
// lend button, and a read-only grid over `source`.
inline ListPage listPage(QWidget* owner, QWidget* page, db::DataSource* source, const ListPageNames& names)
{
    ListPage p;
    p.navigator = dbw::place<dbw::DBNavigator>(page, names.navigator, {8, 8, 420, 24});
    p.navigator->setShowCaptions(true);
    p.navigator->setDataSource(source);
    p.navigator->setButtons({dbw::NavButton::Filter, dbw::NavButton::Locate, dbw::NavButton::First, dbw::NavButton::Prior,
                             dbw::NavButton::Next, dbw::NavButton::Last});
    if (names.refresh) p.navigator->addButton(dbw::NavButton::Refresh);
    p.locate = new dbw::LocateDialog(source, owner);
    p.locate->setObjectName(QString::fromLatin1(names.locate));
    p.locate->setInitialField(QString::fromLatin1(names.locateField));
    p.navigator->setLocateDialog(p.locate);
    p.button = dbw::place<QPushButton>(page, names.button, {560, 8, 210, 24});
    p.button->setText(QString::fromLatin1(names.caption));
    p.grid = dbw::place<dbw::DBGrid>(page, names.grid, {8, 38, 770, 434});
    p.grid->setReadOnly(true);
    p.grid->setTitleBold(true);
    p.grid->setDataSource(source);
    return p;
}

} // namespace lending
