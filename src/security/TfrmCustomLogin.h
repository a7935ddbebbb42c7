#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The log-in form (unit custom_login). OK hands the typed texts to the fields given
// at construction (the main window's LoginUserName and LoginPassword).
class TfrmCustomLogin : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Position MEMBER Position)
    Q_PROPERTY(QString BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(QString FormStyle MEMBER FormStyle)
public:
    TfrmCustomLogin(QString& loginUserName, QString& loginPassword, QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblUserID = nullptr;
    QLineEdit* edUserID = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    QString Position = "poScreenCenter";
    QString BorderStyle = "bsNone";
    QString FormStyle = "fsNormal";

    void FormCreate();
    void edUserIDExit();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    // Key preview: Enter on any control moves the focus on instead of pressing a button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString& loginUserName;
    QString& loginPassword;
};
