#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace sec {

// One group of the User Manager: name (fixed once the group exists) and description.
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
