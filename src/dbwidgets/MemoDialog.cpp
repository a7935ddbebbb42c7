#include "dbwidgets/MemoDialog.h"

#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/FormHelpers.h"
#include "platform/Dialogs.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace dbw {

MemoDialog::MemoDialog(QWidget* parent) : QDialog(parent), link(new DataLink(this)), memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("MemoDialog"));
    memo->setObjectName(QStringLiteral("memo"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(memo);
    addOkCancelRow(*this, *box);
    resize(561, 396);
}

void MemoDialog::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
}

void MemoDialog::setReadOnly(bool on)
{
    readOnly = on;
    memo->setReadOnly(on);
}

bool MemoDialog::execute()
{
    db::Field* f = link->field(fieldName);
    const QString before = f ? f->asString() : QString();
    memo->setPlainText(before);
    if (platform::dialogs().execDialog(*this) != QDialog::Accepted)
        return false;
    f = link->field(fieldName);
    const QString after = memo->toPlainText();
    if (f && !readOnly && after != before) {
        platform::guarded([&] {
            db::DataSet& ds = f->dataSet();
            if (!ds.isEditing())
                ds.edit();
            f->setAsString(after);
        });
    }
    return true;
}

} // namespace dbw
