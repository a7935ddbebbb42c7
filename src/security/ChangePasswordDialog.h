#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace sec {

// "Change password": current password, new password and its confirmation. OK is
// enabled while the new password, not empty, equals its confirmation (with regard
// to case); pressing it checks the current password against the stored one, once,
// and closes only when it matches.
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

    void accept() override;

private:
    void updateOk();
    std::function<bool(const QString&)> check;
};

} // namespace sec
