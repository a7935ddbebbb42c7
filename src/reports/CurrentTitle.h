#pragma once

#include <QVariant>
#include <optional>

// The current title's reference number for a command that prints it: the value
// of the title row's ReferenceNum when it is a whole number, so that nothing else
// reaches the SQL text. Otherwise shows an error box naming what is wrong (no
// current title, or a value that is no number) and gives no number.
std::optional<int> currentTitleNumber(const QVariant& referenceNum);
