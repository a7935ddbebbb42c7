#pragma once

#include "data/OpenLoans.h"

#include <QString>
#include <QStringList>
#include <optional>

class TdmTamblorMain;

namespace db {
class DataSet;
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

    // The next title number, read, incremented and stored in one locked step of
    // the counter table, so two workstations never receive the same one. Every
    // call uses a number up, also for a title that is later cancelled.
    int nextReferenceNum();

    // A new title numbered at once (the catalogue number is the number as text),
    // posted and put back into edit mode for the user to fill in. Returns its number.
    int newTitle();
    // After the edit of title `referenceNum`, which newTitle made and nobody has saved
    // since, was cancelled: the title is deleted again, unless parts were entered
    // under it or it is lent or requested. Cancel leaves no empty title behind.
    void dropUnsavedTitle(int referenceNum);
    // A new rental title, numbered but not posted: the user completes or cancels it.
    // Its number and stamp do not count as a change, so untouched it is dropped.
    void newRentalTitle();
    // Gives every title without a reference number (a line imported without one)
    // the next number of the counter, all in one transaction. Returns how many.
    int numberUnnumberedTitles();

    // Readies the current title for new parts: a title without a number is given
    // one and saved, any other is put into edit mode (which stamps it). Returns
    // the title's number, or nothing when there is no title at all.
    std::optional<int> titleForParts();

    // The ordering of the part named exactly `partName` in the parts list, 0 when
    // no part has that name or the part has none. The list's row moves to the part.
    int sectionOrderingOf(const QString& partName);
    // A part row being changed takes the ordering of its part; an unchanged row is
    // left alone.
    void copySectionOrdering(const QString& partName);
    // A part row being changed and saved with no count of missing copies has none missing.
    void defaultMissingCopies();

    // The ordering typed into the parts list's Ordering cell: nothing for a text
    // that is not a whole number; an empty text is `emptyValue`.
    static std::optional<int> parseOrdering(const QString& text, int emptyValue);
    // A part of the parts list left without an ordering is given 0.
    void zeroMissingOrdering();
    // Moves every part row of every title with ordering `from` to ordering `to`.
    void renumberSectionOrdering(int from, int to);

    // Before the user edits a title: with no title a new one is made, otherwise
    // the current one is stamped, saved and left in edit mode. Returns the number of
    // the title it made, 0 when it edits the current one.
    int startTitleEdit();

    // The dealer list's current row as a rental source.
    struct Dealer {
        int number = 0;
        QString name;
    };
    std::optional<Dealer> currentDealer();
    // True when the current title already names a dealer.
    bool titleHasDealer();
    // Records `dealer` on the current title and adds the rental row with a copy of
    // the dealer's name and address, both in one transaction; the rental row is
    // left in edit mode for its due date.
    void addRentalDealer(const Dealer& dealer);
    // Whether the current title's dealer has a rental row to remove.
    bool hasRentalRow();
    // Clears the current title's dealer and deletes its rental row, in one transaction.
    void removeRentalDealer();

    // Copies the current title and every one of its parts under a new number, all
    // in one transaction; the copy becomes the current title. False when the copy
    // could not be saved: nothing of it is kept, though its number stays used.
    bool duplicateTitle();

    // Every publisher of the publisher list, in the list's order; the list stays open.
    QStringList publisherNames();
    // Saves one part row of title `referenceNum`: one copy, none missing.
    void addPart(int referenceNum, const QString& part, const QString& publisher, int sectionOrdering);

    // Deletes the current title alone (its part, performance and rental rows stay),
    // unless loans of it are not returned or requests of it not delivered (the title
    // table's rule, counted in the delete's own transaction). Returns what refused
    // the delete (none: deleted).
    OpenLoans deleteTitle();

private:
    TdmTamblorMain& dm;
};
