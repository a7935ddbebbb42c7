#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace rpt {

// The print dialog of a file device: shows the device and the output file
// name, which the user may change. Controls by objectName: lblDevice,
// edtFileName, btnOK, btnCancel.
class PrintToFileDialog : public QDialog {
    Q_OBJECT
public:
    PrintToFileDialog(const QString& deviceType, const QString& fileName, QWidget* parent = nullptr);

    QString fileName() const;
    void setFileName(const QString& name);

private:
    QLabel* lblDevice;
    QLineEdit* edtFileName;
};

} // namespace rpt
