#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box (unit UnitAbout).
class TfrmAbout : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Position MEMBER Position)
    Q_PROPERTY(QString BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(QString FormStyle MEMBER FormStyle)
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QString Position = "poScreenCenter";
    QString BorderStyle = "bsDialog";
    QString FormStyle = "fsNormal";

    QLabel* lblAbout = nullptr;
    QLabel* lblContactUs = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // Runs the main window's mail link.
    void lblContactUsClick();
};
