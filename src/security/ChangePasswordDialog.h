#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace sec {

// "Change password": current password, new password and its confirmation. OK is
// enabled only while the current password matches the stored one and the new
// password, not empty, equals its confirmation (both with regard to case).
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    // `checkCurrent` verifies a typed current password against the stored hash.
    explicit ChangePasswordDialog(std::function<bool(const QString&)> checkCurrent, QWidget* parent = nullptr);

    QString newPassword() const;

    QLineEdit* edCurrent = nullptr;
    QLineEdit* edNew = nullptr;
    QLineEdit* edConfirm = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void updateOk();
    std::function<bool(const QString&)> check;
    bool currentMatches = false;
};

} // namespace sec
