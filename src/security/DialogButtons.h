#pragma once

class QBoxLayout;
class QDialog;
class QPushButton;

namespace sec {

// The right-aligned "OK" (default) and "Cancel" row that closes the security
// component's dialogs with accept and reject.
struct OkCancelRow {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
OkCancelRow addOkCancelRow(QDialog& dialog, QBoxLayout& layout);

} // namespace sec
