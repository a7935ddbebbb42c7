#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class TdmTamblorMain;

// The part a loan names, as read from a part row: empty texts for empty names,
// section ordering 1 and one copy when those are empty.
struct LoanPart {
    int referenceNum = 0;
    QString part;
    QString publisher;
    int sectionOrdering = 1;
    int numOfCopies = 1;
    qint64 row = 0;   // the part row's identity, read again when the loan is made; 0 for none
};

// What a press on a loan's "Lost?" box found.
enum class LostOutcome { Marked, AlreadyLost, NoLoan };
// What the lending windows say of a loan shown as not lost that was stored as lost meanwhile.
inline const QString AlreadyLostMessage = QStringLiteral("This part was already marked lost on another workstation.");

// What "Check part in" found: the loan returned today, a loan that came back
// earlier (on `returnedOn`, which it keeps), or no loan to return.
struct ReturnOutcome {
    enum class Kind { Returned, AlreadyReturned, NoLoan } kind = Kind::NoLoan;
    QDate returnedOn;
};

// What "Part Delivered" found: the request delivered today, a request delivered
// earlier (on `deliveredOn`, which it keeps), or no request with a borrower to deliver.
struct DeliveryOutcome {
    enum class Kind { Delivered, AlreadyDelivered, NoRequest } kind = Kind::NoRequest;
    QDate deliveredOn;
};

// The rules by which every lending window makes, returns and marks loans. It writes
// through the data module's loan table ("tbSMCheckedOut"), which the window has open,
// so the loan lists show each change at once; a command that writes several rows
// does so in one transaction, and after a failure no row is left half-changed.
// A command that makes a loan or a request reads its borrower, its title and its
// part rows again inside its transaction, holding the tables a delete of them
// takes: one deleted at another workstation meanwhile is refused with a message
// (db::Error), and nothing is stored.
class LoanService {
public:
    explicit LoanService(TdmTamblorMain& library);

    // Whether `borrowerNum` names a stored borrower (-1, "none chosen yet", never does).
    bool borrowerExists(int borrowerNum);

    // The part row current in the data module's part list, for a lend or a request of
    // the current title "tbSheetMusicMain" (an empty part when the title has no parts).
    LoanPart currentPart();

    // A loan of one part to `borrowerNum`: borrowed today, due `days` from today,
    // stamped with the current user. The new loan becomes the current row.
    void lendPart(const LoanPart& part, int borrowerNum, int copyNum, int days);
    // One loan per part row of title `referenceNum`, each carrying the part's number
    // of copies as its copy number and due one calendar month from today; all or none.
    // Returns the number of loans made.
    int lendAllParts(int referenceNum, int borrowerNum);

    // Requests for parts, to be delivered later as loans. A request of one part, and one
    // request per part row of title `referenceNum` (all or none): requested today by
    // `borrowerNum`, stamped, with no copy number. Both return the number of requests made.
    int requestPart(const LoanPart& part, int borrowerNum);
    int requestAllParts(int referenceNum, int borrowerNum);
    // Delivers the current request of "tbSMPartsRequested": marks it delivered today and
    // lends its part to its borrower, due a calendar month from today, with no copy
    // number; both stored together. Nothing is written when there is no request, it
    // has no borrower, or it was delivered before (here or on another workstation).
    DeliveryOutcome deliverRequest();

    // Returns the current loan today. A loan already returned keeps its first date.
    ReturnOutcome returnLoan();

    // Marks the current loan lost and takes the copy off its part row (one copy more
    // missing, one fewer owned), both stored together or not at all.
    LostOutcome markLost();

    // The loan navigator's edit: stamps and stores the current loan, leaving it in edit
    // mode; false (nothing done) when no loan shows, so no loan of nobody is started.
    bool stampForEdit();
    // The loan navigator's post: a loan with unsaved changes gets the maintenance stamp.
    void stampChange();

    // The copy number and the days typed into the input boxes; `ok` is false when the
    // text is no whole number, or the days give a date the tables cannot hold.
    static int parseCopyNum(const QString& text, bool* ok);
    static int parseDays(const QString& text, bool* ok);

    // The same day number a calendar month later, or that month's last day when it is shorter.
    static QDate monthAhead(const QDate& day) { return day.addMonths(1); }

    // A loan is overdue when it is due before today; one without a due date is too.
    static bool isOverdue(const QVariant& dueDate, const QDate& today = QDate::currentDate());

private:
    std::vector<LoanPart> partsOf(int referenceNum);
    LoanPart storedPart(const LoanPart& part);
    void requireStored(int referenceNum, int borrowerNum);
    int addRequests(int referenceNum, const std::function<std::vector<LoanPart>()>& parts, int borrowerNum);
    void fillLoan(const LoanPart& part, int borrowerNum, int copyNum, const QDate& due);

    TdmTamblorMain& library;
};
