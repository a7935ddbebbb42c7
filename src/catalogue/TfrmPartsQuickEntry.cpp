// Unit UnitPartsQuickEntry.
#include "catalogue/TfrmPartsQuickEntry.h"

#include "catalogue/CatalogueService.h"
#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBTreeView.h"
#include "dbwidgets/FormHelpers.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

TdmTamblorMain& dataModule()
{
    if (!dmTamblorMain)
        throw std::runtime_error("The library's data module is not open");
    return *dmTamblorMain;
}

} // namespace

TfrmPartsQuickEntry* frmPartsQuickEntry = nullptr;

TfrmPartsQuickEntry::TfrmPartsQuickEntry(QWidget* parent) : QDialog(parent), dm(dataModule())
{
    setObjectName(QStringLiteral("frmPartsQuickEntry"));
    setWindowTitle(QStringLiteral("Instrumentation Quick Entry"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Select the parts that you want to add:"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(prompt);
    dbtvlkParts = new dbw::DBTreeView(this);
    dbtvlkParts->setObjectName(QStringLiteral("dbtvlkParts"));
    dbtvlkParts->setDisplayField(QStringLiteral("PartName"));
    dbtvlkParts->setDataSource(dm.dslkParts);
    layout->addWidget(dbtvlkParts);

    auto* publisherRow = new QHBoxLayout;
    auto* publisherLabel = new QLabel(QStringLiteral("Publisher:"), this);
    publisherLabel->setObjectName(QStringLiteral("Label2"));
    cbPublishers = new QComboBox(this);
    cbPublishers->setObjectName(QStringLiteral("cbPublishers"));
    cbPublishers->setEditable(true);
    cbPublishers->setInsertPolicy(QComboBox::NoInsert);
    publisherRow->addWidget(publisherLabel);
    publisherRow->addWidget(cbPublishers, 1);
    layout->addLayout(publisherRow);

    const dbw::OkCancelRow row = dbw::addOkCancelRow(*this, *layout);
    platform::showCaptionWhole(*this, *layout);
    btnOK = row.ok;
    btnCancel = row.cancel;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // OK closes only once every part is saved; a failed save keeps the dialog open.
    disconnect(btnOK, nullptr, this, nullptr);
    disconnect(btnCancel, nullptr, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnCancelClick(); }));
    // The start-up makes this window hidden right after the log-in: a publisher
    // list that cannot be read must not end the program before Repair Tables.
    platform::guarded([this] { FormCreate(); });
}

void TfrmPartsQuickEntry::FormCreate()
{
    cbPublishers->clear();
    cbPublishers->addItems(CatalogueService(dm).publisherNames());
    // No publisher is taken unless the user picks or types one.
    cbPublishers->setCurrentIndex(-1);
    cbPublishers->clearEditText();
}

void TfrmPartsQuickEntry::btnCancelClick() { reject(); }

void TfrmPartsQuickEntry::btnOKClick()
{
    const QString publisher = cbPublishers->currentText();
    db::Table& list = *dm.tblkParts;
    CatalogueService service(dm);
    for (QTreeWidgetItem* node : dbtvlkParts->selectionInOrder()) {
        dbtvlkParts->gotoItem(node);
        const QString part = list.fieldByName("PartName").asString();
        // A part without a name would give a row nobody could pick or lend.
        if (part.isEmpty())
            continue;
        service.addPart(workingSession().CurrentReferenceNum, part, publisher,
                        list.fieldByName("SectionOrdering").asInteger());
    }
    accept();
}
