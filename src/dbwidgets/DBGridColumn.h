#pragma once

#include <QFont>
#include <QObject>
#include <optional>

namespace dbw {

class DBGrid;

// One column of a DBGrid as the grid publishes it (its Columns property), so that
// code knowing the grid only by its properties can reach a column's font. The
// column's cells are drawn in that font; until one is set it is the grid's.
class DBGridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QFont Font READ font WRITE setFont)
public:
    explicit DBGridColumn(DBGrid* grid);

    QFont font() const;
    void setFont(const QFont& f);
    bool hasOwnFont() const { return own.has_value(); }

private:
    DBGrid* grid;
    std::optional<QFont> own;
};

} // namespace dbw
