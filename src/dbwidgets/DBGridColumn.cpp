#include "dbwidgets/DBGridColumn.h"

#include "dbwidgets/DBGrid.h"

namespace dbw {

DBGridColumn::DBGridColumn(DBGrid* g) : QObject(g), grid(g) {}

QFont DBGridColumn::font() const { return own ? *own : grid->font(); }

void DBGridColumn::setFont(const QFont& f)
{
    own = f;
    grid->viewport()->update();
    grid->fitEditorFont();
}

} // namespace dbw
