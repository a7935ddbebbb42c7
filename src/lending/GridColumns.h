#pragma once

#include "dbwidgets/GridColumn.h"

namespace lending {

// A grid column of the lending windows: a field, its width in characters and its title.
inline dbw::GridColumn column(const char* field, int width, const char* title, bool readOnly = false)
{
    dbw::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.width = width;
    c.title = QString::fromLatin1(title);
    c.readOnly = readOnly;
    return c;
}

} // namespace lending
