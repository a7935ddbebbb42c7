#include "dbwidgets/RecordViewDialog.h"

#include "dbengine/DataSet.h"
#include "dbengine/DataSource.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "platform/Dialogs.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace dbw {

RecordViewDialog::RecordViewDialog(db::DataSource* source, QWidget* parent)
    : QDialog(parent), src(source), view(new RecordViewPanel(this)), nav(new DBNavigator(this))
{
    setObjectName(QStringLiteral("RecordViewDialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Record View"));
    view->setObjectName(QStringLiteral("panel"));
    nav->setObjectName(QStringLiteral("nav"));
    nav->setFlat(true);
    nav->setDataSource(source);
    view->setDataSource(source);
    setNavigatorButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
                         NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel, NavButton::Refresh});

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    auto* box = new QVBoxLayout(this);
    box->addWidget(nav);
    box->addWidget(scroll);
    addOkCancelRow(*this, *box);
}

void RecordViewDialog::setFields(const QList<RecordViewField>& fields)
{
    view->setFields(fields);
}

void RecordViewDialog::setNavigatorButtons(const QList<NavButton>& buttons)
{
    nav->setButtons(buttons);
    setReadOnly(readOnly);
}

void RecordViewDialog::setReadOnly(bool on)
{
    readOnly = on;
    view->setReadOnly(on);
    // A read-only view offers no way to add, change or remove the row either.
    for (NavigatorButton* b : nav->buttons())
        if (b->kind() == NavButton::Insert || b->kind() == NavButton::Edit || b->kind() == NavButton::Delete)
            b->setStickyDisabled(on);
}

void RecordViewDialog::setControlFont(const QFont& f)
{
    view->setFont(f);
}

void RecordViewDialog::setLabelFont(const QFont& f)
{
    view->setLabelFont(f);
}

int RecordViewDialog::execute()
{
    nav->saveBookmark();
    const int result = platform::dialogs().execDialog(*this);
    db::DataSet* ds = src ? src->dataSet() : nullptr;
    if (ds && ds->isActive() && ds->isEditing())
        platform::guarded([&] { result == QDialog::Accepted ? ds->post() : ds->cancel(); });
    return result;
}

} // namespace dbw
