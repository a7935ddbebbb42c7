#pragma once

#include <QString>

class TdmTamblorMain;

// Builds the result tables the full and abbreviated listings read: the titles
// that `condition` selects (all when empty) with their rental dates and the
// report title, ordered by composer and title, and the parts of every title in
// print order (by publisher, then part).
void buildListingResults(TdmTamblorMain& dm, const QString& reportTitle, const QString& condition = {});
