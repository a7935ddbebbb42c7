#include "security/TfrmCustomLogin.h"

#include "security/PasswordBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

QFont arial(int pixels, bool bold = false)
{
    QFont f("Arial");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

TfrmCustomLogin::TfrmCustomLogin(QString& userName, QString& password, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), loginUserName(userName), loginPassword(password)
{
    setObjectName("frmCustomLogin");
    setFixedSize(492, 224);
    // Placed here rather than by the dialog's own placement, which leaves room for a
    // title bar and so puts a frameless form above the middle of the screen.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    setFont(arial(13));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240));  // cream
    setPalette(pal);

    lblTitle = new QLabel("Tamblor Folvane Login Screen", this);
    lblTitle->setObjectName("lblTitle");
    lblTitle->setGeometry(0, 0, 492, 33);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblTitle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont titleFont("Verdana");
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAutoFillBackground(true);
    QPalette tp = lblTitle->palette();
    tp.setColor(QPalette::Window, Qt::blue);
    tp.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(tp);

    lblUserID = new QLabel("Type your &User Name", this);
    lblUserID->setObjectName("lblUserID");
    lblUserID->setGeometry(40, 56, 180, 21);
    edUserID = new QLineEdit(this);
    edUserID->setObjectName("edUserID");
    edUserID->setGeometry(230, 53, 220, 24);
    lblUserID->setBuddy(edUserID);

    lblPassword = new QLabel("Type your &Password", this);
    lblPassword->setObjectName("lblPassword");
    lblPassword->setGeometry(40, 104, 180, 21);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName("edPassword");
    edPassword->setGeometry(230, 101, 220, 24);
    sec::makePasswordBox(*edPassword);
    lblPassword->setBuddy(edPassword);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setGeometry(120, 164, 100, 30);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(272, 164, 100, 30);
    for (QPushButton* b : {OKBtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    setTabOrder(edUserID, edPassword);
    setTabOrder(edPassword, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    FormCreate();
}

void TfrmCustomLogin::FormCreate()
{
    for (QWidget* w : {static_cast<QWidget*>(edUserID), static_cast<QWidget*>(edPassword),
                       static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(CancelBtn)})
        w->installEventFilter(this);
}

bool TfrmCustomLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edUserID) {
        edUserIDExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCustomLogin::edUserIDExit() { edUserID->setText(edUserID->text().toLower()); }

void TfrmCustomLogin::OKBtnClick()
{
    loginUserName = edUserID->text();
    loginPassword = edPassword->text();
    accept();
}

void TfrmCustomLogin::CancelBtnClick() { reject(); }
