/*
 * Turns the title row's ReferenceNum into an int, or shows an error box and returns no value.
 */
#include "reports/CurrentTitle.h"

#include "platform/Dialogs.h"

std::optional<int> currentTitleNumber(const QVariant& referenceNum)
{
    bool ok = false;
    const int n = referenceNum.toInt(&ok);
    // A double is refused even when toInt succeeds, so 3.5 is reported rather than converted,
    // while an int or the string "12" passes.
    if (ok && referenceNum.typeId() != QMetaType::Double)
        return n;
    platform::showError(referenceNum.isNull() || referenceNum.toString().trimmed().isEmpty()
                            ? QStringLiteral("There is no current title to print.")
                            : QStringLiteral("\"%1\" is not a valid reference number for the current title.")
                                  .arg(referenceNum.toString()));
    return std::nullopt;
}
