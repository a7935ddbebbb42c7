#pragma once

#include "dbwidgets/InputMask.h"

#include <QValidator>

namespace dbw {

// Lets an edit take only text that fits its picture mask or can still be
// completed to fit it. An empty text is acceptable: it clears the field.
class MaskValidator : public QValidator {
    Q_OBJECT
public:
    explicit MaskValidator(const InputMask& mask, QObject* parent = nullptr) : QValidator(parent), m(mask) {}
    const InputMask& mask() const { return m; }
    State validate(QString& input, int& pos) const override;

private:
    InputMask m;
};

} // namespace dbw
