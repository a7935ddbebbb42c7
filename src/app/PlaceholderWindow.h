#pragma once

#include <QDialog>

// Stands in for a working window that is not built yet; it says so and closes.
class PlaceholderWindow : public QDialog {
    Q_OBJECT
public:
    PlaceholderWindow(const QString& formName, const QString& caption, QWidget* parent = nullptr);
};
