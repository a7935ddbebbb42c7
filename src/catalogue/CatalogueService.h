#pragma once

#include <QString>

class TdmTamblorMain;

namespace db {
class Table;
}

// The catalogue's commands that change more than the row a control edits: the
// placeholder rows of the lookup lists, the master list's sort order, emptying
// the master list and the last-date-performed update. The Library Contents window
// reads its controls, calls one of these and shows the outcome.
class CatalogueService {
public:
    explicit CatalogueService(TdmTamblorMain& dataModule) : dm(dataModule) {}

    // Makes the row of `list` whose `field` is exactly `placeholder` current (case
    // and leading blank count), adding and posting it first when the list lacks
    // it. Returns true when the row was added.
    bool goToPlaceholder(db::Table& list, const QString& field, const QString& placeholder);

    // The title table's index; it stays on the shared table for later windows.
    enum class SortOrder { ByComposer, ByTitle };
    void sortMasterList(SortOrder order);

    // Only the group "Administrators", spelled exactly so, may empty the master list.
    static bool mayEmptyMasterList(const QString& groupName);

    // Closes the title and part tables and empties both in one transaction: when
    // either cannot be emptied, both keep every row. The tables stay closed either
    // way. Returns the table that could not be emptied.
    enum class EmptyOutcome { Emptied, TitlesFailed, PartsFailed };
    EmptyOutcome emptyMasterList();

    // Gives every title with performances its latest performance date, whether
    // the title shows or not and whatever date was typed into it.
    void updateLastDatePerformed();

private:
    TdmTamblorMain& dm;
};
