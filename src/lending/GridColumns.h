#pragma once

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/GridColumn.h"
#include "dbwidgets/RecordViewPanel.h"
#include "lending/LoanService.h"
#include "platform/Dialogs.h"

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

// A column edited through a drop-down of the values of `listField` in `list`.
inline dbw::GridColumn pickList(const char* field, int width, const char* title, db::DataSource* list,
                                const char* listField, const char* editorName)
{
    dbw::GridColumn c = column(field, width, title);
    c.editor = dbw::GridColumn::Editor::LookupList;
    c.lookupSource = list;
    c.lookupField = QString::fromLatin1(listField);
    c.editorName = QString::fromLatin1(editorName);
    return c;
}

inline dbw::RecordViewField viewField(const char* field, const char* label, bool readOnly = false)
{
    dbw::RecordViewField f;
    f.field = QString::fromLatin1(field);
    f.label = QString::fromLatin1(label);
    f.readOnly = readOnly;
    return f;
}

// The lending windows' questions: Yes and No, going on only on Yes.
inline bool confirmed(const QString& question)
{
    return platform::messageDlg(question, platform::MsgType::Information, platform::mbYes | platform::mbNo)
           == platform::mbYes;
}

// A "DueDate" cell of an overdue loan is bold and red.
inline void overdueStyle(const QString& field, int, bool, const QVariant& value, dbw::CellStyle& style)
{
    if (field == QLatin1String("DueDate") && LoanService::isOverdue(value)) {
        style.font.setBold(true);
        style.foreground = Qt::red;
    }
}

} // namespace lending
