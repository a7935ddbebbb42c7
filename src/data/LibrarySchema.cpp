#include "data/LibrarySchema.h"

#include "dbengine/Error.h"

namespace schema {
namespace {

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableDef;

FieldDef typed(const QString& name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

FieldDef integer(const QString& name, bool required = false)
{
    FieldDef f = typed(name, FieldType::Integer);
    f.required = required;
    return f;
}

FieldDef text(const QString& name, int size) { return typed(name, FieldType::String, size); }

FieldDef fixedText(const QString& name, int size) { return typed(name, FieldType::FixedChar, size); }

FieldDef date(const QString& name) { return typed(name, FieldType::Date); }
FieldDef boolean(const QString& name) { return typed(name, FieldType::Boolean); }
FieldDef memo(const QString& name) { return typed(name, FieldType::Memo); }

FieldDef labelled(FieldDef f, const QString& label, int width)
{
    f.displayLabel = label;
    f.displayWidth = width;
    return f;
}

// The index that serves a row order given as a field list.
IndexDef order(const QStringList& fields)
{
    IndexDef i;
    i.name = "ix" + fields.join(QString());
    i.fields = fields;
    return i;
}

IndexDef named(const QString& name, const QStringList& fields, bool caseInsensitive = false)
{
    IndexDef i;
    i.name = name;
    i.fields = fields;
    i.caseInsensitive = caseInsensitive;
    return i;
}

IndexDef primary(const QStringList& fields)
{
    IndexDef i;
    i.fields = fields;
    i.primary = true;
    i.unique = true;
    return i;
}

TableDef table(const QString& name, const QList<FieldDef>& fields, const QList<IndexDef>& indexes, bool encrypted = true)
{
    TableDef t;
    t.name = name;
    t.fields = fields;
    t.indexes = indexes;
    t.encrypted = encrypted;
    return t;
}

QList<FieldDef> titleFieldsBeforeUpgrade()
{
    return {integer("ReferenceNum"), text("Composer", 50), text("Title", 100), text("GeneralInstrumentation", 100),
            text("Style", 35), integer("CompositionYear"), text("ArrangedBy", 50), text("TranscribedBy", 50),
            text("Genre", 50), date("MtceDate"), text("MtceBy", 25), text("OrchestratedBy", 50),
            text("EditedBy", 50), text("RevisedBy", 50), text("CatalogNum", 15), text("GroupType", 50),
            boolean("Rental"), integer("DealerNum"), date("ReturnedDate")};
}

QList<FieldDef> titleFields()
{
    return titleFieldsBeforeUpgrade()
        << fixedText("Nationality", 25) << memo("Notes") << date("LastDatePerformed");
}

QList<IndexDef> titleIndexes()
{
    // Reference numbers are the key every part, loan and request points at.
    return {primary({"ReferenceNum"}), named("ByComposer", {"Composer", "Title"}, true),
            named("ByTitle", {"Title", "Composer"}, true), order({"Composer", "Title"})};
}

QList<FieldDef> partsListBeforeUpgrade()
{
    return {integer("SectionOrdering"), text("Section", 25), text("PartName", 50)};
}

QList<FieldDef> borrowerFields()
{
    return {integer("BorrowerNum"), text("LastName", 25), text("FirstName", 25), text("Address1", 35),
            text("Address2", 35), text("City", 25), text("State", 2), text("Zip", 10),
            text("HomePhone", 12), text("OfficePhone", 12), text("OtherPhone", 12), text("EmailAddress", 50),
            text("IdentificationNumber", 15), date("MtceDate"), text("MtceBy", 25), boolean("Active")};
}

// The tables whose layout the upgrade does not touch.
QList<TableDef> unchangedTables()
{
    const QStringList loanKey{"ReferenceNum", "Part", "Publisher", "BorrowerNum", "BorrowedDate"};
    const QStringList requestKey{"ReferenceNum", "Part", "Publisher", "BorrowerNum", "RequestedDate"};
    FieldDef dealerNum = integer("DealerNum");
    dealerNum.type = FieldType::AutoInc;
    return {
        table("SheetMusicDetail",
              {integer("ReferenceNum"), text("Part", 50), text("Publisher", 100), integer("NumOfCopies"),
               integer("NumOfCopiesMissing"), integer("SectionOrdering")},
              {order({"ReferenceNum", "Part", "Publisher"}),
               named("BySection", {"ReferenceNum", "SectionOrdering", "Part"})}),
        table("SheetMusicRentalInfo",
              {integer("ReferenceNum"), integer("DealerNum", true), date("RentalDate"), date("DueDate"),
               text("RentalMusicDealer", 50), text("Address", 25), text("City", 15), text("State", 2),
               text("Zip", 10), text("Phone", 12), text("Email", 35)},
              {order({"ReferenceNum", "DealerNum"})}),
        table("SMCheckedOut",
              {integer("ReferenceNum", true), text("Part", 50), text("Publisher", 100), integer("BorrowerNum"),
               date("BorrowedDate"), date("DueDate"), date("ReturnedDate"), boolean("Missing"),
               integer("CopyNum"), integer("SectionOrdering"), date("MtceDate"), text("MtceBy", 25)},
              {order(loanKey), named("BySection", {"ReferenceNum", "SectionOrdering", "Part", "CopyNum"}),
               named("ByDate", {"BorrowerNum", "BorrowedDate"})}),
        table("SMPartsRequested",
              {integer("ReferenceNum", true), text("Part", 50), text("Publisher", 100), integer("BorrowerNum"),
               date("RequestedDate"), date("DeliveredDate"), integer("CopyNum"), integer("SectionOrdering"),
               date("MtceDate"), text("MtceBy", 25)},
              {order(requestKey), named("BySection", {"ReferenceNum", "SectionOrdering", "Part"})}),
        table("Borrowers", borrowerFields(),
              {primary({"BorrowerNum"}), named("ByName", {"LastName", "FirstName"}, true)}),
        table("SheetMusicNum", {integer("ReferenceNum")}, {order({"ReferenceNum"})}),
        table("BorrowerNum", {integer("BorrowerNum")}, {order({"BorrowerNum"})}),
        table("lkComposer", {text("Composer", 50)}, {order({"Composer"})}),
        // The program never declares these three widths; they match the title columns they fill.
        table("lkStyle", {text("Style", 35)}, {order({"Style"})}),
        table("lkGenre", {text("Genre", 50)}, {order({"Genre"})}),
        table("lkGroupType", {text("GroupType", 50)}, {order({"GroupType"})}),
        table("lkPublisher", {text("PublisherName", 100)}, {order({"PublisherName"})}),
        table("lkRentalMusicDealers",
              {dealerNum, text("RentalMusicDealer", 50), text("Address", 25), text("City", 15), text("State", 2),
               text("Zip", 10), text("Phone", 12), text("Email", 35)},
              {order({"DealerNum"})}),
    };
}

} // namespace

QList<db::TableDef> libraryTables()
{
    QList<TableDef> all;
    all << table("SheetMusicMain", titleFields(), titleIndexes());
    all << unchangedTables();
    all << table("lkParts", partsListBeforeUpgrade() << fixedText("Grouping", 25),
                 {order({"SectionOrdering", "Section"})});
    // The upgrade creates these two without encryption; a new library matches it.
    all << table("lkNationality", {fixedText("Nationality", 25)}, {primary({"Nationality"})}, false);
    FieldDef performed = labelled(date("PerformanceDate"), "Performance Date", 10);
    performed.defaultExpr = "CURRENT_DATE";
    all << table("PerformanceDetail",
                 {labelled(integer("ReferenceNum"), "Reference #", 10), performed,
                  labelled(fixedText("PerformanceLoc", 35), "Location", 35),
                  labelled(memo("PerformanceNotes"), "Notes", 10)},
                 {primary({"ReferenceNum", "PerformanceDate"})}, false);
    return all;
}

QList<db::TableDef> olderLibraryTables()
{
    QList<TableDef> all;
    all << table("SheetMusicMain", titleFieldsBeforeUpgrade(), titleIndexes());
    all << unchangedTables();
    all << table("lkParts", partsListBeforeUpgrade(), {order({"SectionOrdering", "Section"})});
    return all;
}

db::TableDef libraryTable(const QString& name)
{
    for (const TableDef& t : libraryTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
    throw db::Error(QStringLiteral("Unknown library table '%1'").arg(name));
}

QList<db::FieldDef> libraryFields(const QString& tableName) { return libraryTable(tableName).fields; }

QStringList partTextIndexSql() { return {"ALTER TABLE SheetMusicDetail", "TEXT INDEX (Part)"}; }

QList<db::TableDef> securityTables()
{
    // The password column holds an encoded hash string, never the password.
    QList<FieldDef> users{text("UserName", 25), text("FullName", 50), text("Password", 128),
                          integer("AccessCount"), date("CreatedDate"), typed("CreatedTime", FieldType::Time),
                          boolean("Enabled"), date("LastAccess"), typed("LastAccTime", FieldType::Time),
                          typed("LastLogoutDateTime", FieldType::DateTime)};
    IndexDef login = named("iLoginName", {"UserName"}, true);
    login.unique = true;
    return {
        table("SEC_Users", users, {login}),
        table("SEC_UserAccess", {text("UserName", 25), text("Permission", 50)}, {order({"UserName"})}),
        table("SEC_Groups", {text("GroupName", 25), text("Description", 100)}, {order({"GroupName"})}),
        table("SEC_GroupAccess", {text("GroupName", 25), text("Permission", 50)}, {order({"GroupName"})}),
        table("SEC_GroupMembers", {text("GroupName", 25), text("UserName", 25)}, {order({"GroupName", "UserName"})}),
        table("SEC_Permissions", {text("Permission", 50)}, {order({"Permission"})}),
    };
}

QStringList policyNames() { return {"AdminPolicy", "ClericalPolicy", "StudentPolicy", "LibrarianPolicy"}; }

QList<db::FieldDef> borrowersResultFields() { return borrowerFields() << text("RptTitle", 36); }

QList<db::FieldDef> sheetMusicMainResult2Fields()
{
    FieldDef title = text("RptTitle", 24);
    title.displayWidth = 75;
    return titleFieldsBeforeUpgrade() << date("DueDate") << date("RentalDate") << title;
}

QStringList fieldNames(const QList<db::FieldDef>& fields)
{
    QStringList names;
    for (const FieldDef& f : fields) names << f.name;
    return names;
}

} // namespace schema
