#pragma once

#include "dbengine/FieldDef.h"

#include <QString>
#include <QVariant>

namespace dbw {

// A stored value as grids and edits show it: "" for an empty value, dates in the
// platform's short date format, Booleans as "True"/"False", memos on one line
// when `oneLine` (a grid cell).
QString fieldText(db::FieldType type, const QVariant& value, bool oneLine = false);

// Whether an edit whose text is `shown` already shows the field text `stored`. A
// fixed-width field keeps its value without trailing blanks, so blanks typed at
// the end of its text (before the next word) are no difference to put right.
bool showsFieldText(db::FieldType type, const QString& shown, const QString& stored);

// Whether a value shows as a ticked check box: a Boolean true or the stored text
// `checkedValue` ("True" unless told otherwise), compared without regard to case.
bool isChecked(const QVariant& value, const QString& checkedValue = QStringLiteral("True"));

} // namespace dbw
