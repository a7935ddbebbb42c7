#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace sec {

// One group of the User Manager: name and description. A name changed in Edit Group
// renames the group, its permissions and its members following it.
class GroupEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit GroupEditDialog(const QString& groupName = {}, QWidget* parent = nullptr);

    QLineEdit* edGroupName = nullptr;
    QLineEdit* edDescription = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

} // namespace sec
