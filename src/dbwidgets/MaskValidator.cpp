#include "dbwidgets/MaskValidator.h"

namespace dbw {

QValidator::State MaskValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Acceptable;
    switch (m.check(input)) {
    case InputMask::Result::Complete: return Acceptable;
    case InputMask::Result::Partial: return Intermediate;
    case InputMask::Result::Invalid: break;
    }
    return Invalid;
}

MaskValidator* MaskValidator::forField(db::FieldType type, const QString& picture, QObject* parent)
{
    if (!picture.isEmpty())
        return new MaskValidator(InputMask(picture), parent);
    if (type == db::FieldType::Integer)
        return new MaskValidator(InputMask("{-#*#,#*#}"), parent);
    return nullptr;
}

} // namespace dbw
