#pragma once

#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/RecordViewPanel.h"

#include <QDialog>

namespace dbw {

class DBNavigator;

// A modal view of the current row: a caption, one labelled control per field, a
// navigator with the buttons asked for, and OK (posts a pending edit) and Cancel
// (drops it). Controls: panel, nav, OKBtn, CancelBtn.
class RecordViewDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordViewDialog(db::DataSource* source, QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    void setFields(const QList<RecordViewField>& fields);
    void setNavigatorButtons(const QList<NavButton>& buttons);
    // Shows the row without letting it be changed: no edits, and no Insert, Edit or Delete.
    void setReadOnly(bool on);
    void setControlFont(const QFont& f);
    void setLabelFont(const QFont& f);

    RecordViewPanel* panel() const { return view; }
    DBNavigator* navigator() const { return nav; }

    // Runs the dialog (through the dialog seam), then posts or drops the row's
    // pending edit by the result. Returns the result.
    int execute();

private:
    db::DataSource* src;
    RecordViewPanel* view;
    DBNavigator* nav;
    bool readOnly = false;
};

} // namespace dbw
