#pragma once

#include "reportengine/Band.h"

namespace rpt {

// Breaks whenever its field (or an outer group's) changes between rows.
class Group {
public:
    explicit Group(QString field) : field(std::move(field)) {}
    QString field;
    bool keepTogether = false;  // moves to the next page rather than split, unless it fills a page alone
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
};

} // namespace rpt
