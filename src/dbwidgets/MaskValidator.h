#pragma once

#include "dbengine/FieldDef.h"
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

    // The validator of an edit of a field: its picture when it has one, whole
    // numbers for integer fields, else none (nullptr).
    static MaskValidator* forField(db::FieldType type, const QString& picture, QObject* parent);

private:
    InputMask m;
};

} // namespace dbw
