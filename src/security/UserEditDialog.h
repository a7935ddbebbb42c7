#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace sec {

// One user account of the User Manager: user name (fixed once the account exists),
// full name, password typed twice and the enabled flag.
class UserEditDialog : public QDialog {
    Q_OBJECT
public:
    // An empty `userName` adds an account; otherwise the account is edited and an empty
    // password keeps the stored one.
    explicit UserEditDialog(const QString& userName = {}, QWidget* parent = nullptr);

    bool isNew() const { return adding; }

    // Stores what OK was pressed on; false when that was refused (the refusal shown):
    // the dialog then stays open with what was typed, to mend and press OK again.
    std::function<bool()> store;

    void accept() override;

    QLineEdit* edUserName = nullptr;
    QLineEdit* edFullName = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edConfirm = nullptr;
    QCheckBox* cbEnabled = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void updateOk();
    bool adding;
};

} // namespace sec
