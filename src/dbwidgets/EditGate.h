#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace dbw {

// Event filter that lets a key which would change a control's text through only
// when `request` agrees: the data-aware controls ask their data link, so that a
// browsing row enters edit mode on the first key when its source edits
// automatically and ignores the key otherwise.
class EditGate : public QObject {
    Q_OBJECT
public:
    EditGate(std::function<bool()> request, QObject* parent);
    static bool changesText(const QKeyEvent* e);
    // Asks the gates installed on `control` whether its text may change now, as a
    // typed key would (so a browsing row may enter edit mode); true without a gate.
    static bool allowsChange(const QObject* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> request;
};

} // namespace dbw
