#include "app/TfrmAbout.h"

#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/SharedActions.h"
#include "platform/ShellOpenAction.h"

#include <QLabel>
#include <QPushButton>

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAbout");
    setWindowTitle("About Tamblor Folvane");
    setFixedSize(450, 249);

    lblAbout = dbw::place<QLabel>(this, "lblAbout", {12, 12, 426, 150});
    lblAbout->setWordWrap(true);
    lblAbout->setMargin(8);
    QFont verdana("Verdana");
    verdana.setPixelSize(13);
    lblAbout->setFont(verdana);
    lblAbout->setStyleSheet("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, "
                            "stop:1 #c8d4e8); }");
    lblAbout->setText(
        "Tamblor Folvane is designed to assist orchestras, bands, and other musical groups in managing their musical "
        "libraries.  Tamblor allows the librarian to keep an accurate list of all music owned by the group, track what "
        "parts are lent to whom, and track music that has been rented. Many thanks to the librarian of our first "
        "orchestra, whose patient notes shaped every window of it.");

    lblContactUs = dbw::place<QLabel>(this, "lblContactUs", {12, 172, 426, 20});
    lblContactUs->setText("Contact us at <a href=\"mailto:support@tamblor-folvane.example\">"
                          "support@tamblor-folvane.example</a>");
    lblContactUs->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblContactUs, &QLabel::linkActivated, this, dbw::guardedSlot([this] { lblContactUsClick(); }));

    OKBtn = dbw::place<QPushButton>(this, "OKBtn", {120, 208, 75, 27});
    OKBtn->setText("OK");
    OKBtn->setDefault(true);
    CancelBtn = dbw::place<QPushButton>(this, "CancelBtn", {205, 208, 75, 27});
    CancelBtn->setText("Cancel");
    HelpBtn = dbw::place<QPushButton>(this, "HelpBtn", {290, 208, 75, 27});
    HelpBtn->setText("&Help");
    HelpBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAbout::lblContactUsClick()
{
    sharedActions().BrowseMailTo->execute();
}
