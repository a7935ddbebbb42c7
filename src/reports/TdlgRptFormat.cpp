#include "reports/TdlgRptFormat.h"

#include "data/WorkingSession.h"
#include "dbwidgets/FormHelpers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgRptFormat::TdlgRptFormat(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgRptFormat");
    setWindowTitle("Print Options");
    setFont(QFont("Arial", 9));
    auto* layout = new QVBoxLayout(this);
    rgPrintOptions = new QGroupBox("Print Options", this);
    rgPrintOptions->setObjectName("rgPrintOptions");
    options = new QButtonGroup(this);
    auto* items = new QVBoxLayout(rgPrintOptions);
    for (int i = 0; i < int(ReportDevices.size()); ++i) {
        auto* item = new QRadioButton(ReportDevices[size_t(i)].caption, rgPrintOptions);
        item->setObjectName(QString("rbPrintOption%1").arg(i));
        options->addButton(item, i);
        items->addWidget(item);
    }
    setItemIndex(0);
    layout->addWidget(rgPrintOptions);
    const dbw::OkCancelRow row = dbw::addOkCancelRow(*this, *layout);
    // OK closes the dialog through its handler, once the choice is stored.
    row.ok->disconnect(this);
    connect(row.ok, &QPushButton::clicked, this, dbw::guardedSlot([this] { OKBtnClick(); }));
    platform::showCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TdlgRptFormat::itemIndex() const { return options->checkedId(); }

void TdlgRptFormat::setItemIndex(int index)
{
    if (QAbstractButton* b = options->button(index))
        b->setChecked(true);
}

void TdlgRptFormat::OKBtnClick()
{
    const int index = itemIndex();
    if (index >= 0) {
        const ReportDeviceRow& device = ReportDevices[size_t(index)];
        workingSession().ReportDeviceType = device.deviceType;
        workingSession().ReportFileExt = device.fileExt;
    }
    accept();
}
