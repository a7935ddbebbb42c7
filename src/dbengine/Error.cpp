/*
 * Builds the engine's exception, keeping message, extended code and SQL beside the standard what()
 * text.
 */
#include "dbengine/Error.h"

namespace db {

Error::Error(const QString& message, int extendedCode, const QString& sql)
    : std::runtime_error(message.toStdString()), msg(message), code(extendedCode), sqlText(sql)
{
}

} // namespace db
