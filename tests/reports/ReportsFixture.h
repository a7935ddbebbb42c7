#pragma once

#include "common/LibraryFixture.h"
#include "common/RecordedOpener.h"
#include "data/TdmTamblorMain.h"
#include "platform/Folders.h"
#include "reportengine/Report.h"
#include "reports/CatalogueReports.h"
#include "reports/ListingResults.h"
#include "setup/TableRows.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>

#include <algorithm>

// A library with titles and parts written in by the test, the catalogue's
// templates over its result tables, and the desktop's file opener recorded.
class ReportsFixture : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeLibrary();
        openModule();
        reports = std::make_unique<CatalogueReports>(*dm);
    }

    void TearDown() override
    {
        reports.reset();
        ProgramFolderTest::TearDown();
    }

    // A title row: reference number, composer, title, catalogue number, rental
    // flag, arranged, edited, transcribed, revised, notes (null where invalid).
    struct Title {
        int ref;
        QString composer;
        QString title;
        QVariant rental = QVariant();
        QVariant arranged = QVariant(), edited = QVariant(), transcribed = QVariant(), revised = QVariant();
        QVariant notes = QVariant();
        QVariant rentalDate = QVariant();   // a rental info row when valid
    };

    void addTitles(const QList<Title>& titles)
    {
        QList<QVariantList> rows, rentals;
        for (const Title& t : titles) {
            rows.append({t.ref, t.composer, t.title, QString("C-%1").arg(t.ref), t.rental, t.arranged, t.edited,
                         t.transcribed, t.revised, t.notes});
            if (t.rentalDate.isValid())
                rentals.append({t.ref, 1, t.rentalDate, t.rentalDate.toDate().addDays(30)});
        }
        setup::appendRows(*dm->dbTamblorMain, "SheetMusicMain",
                          {"ReferenceNum", "Composer", "Title", "CatalogNum", "Rental", "ArrangedBy", "EditedBy",
                           "TranscribedBy", "RevisedBy", "Notes"},
                          rows);
        if (!rentals.isEmpty())
            setup::appendRows(*dm->dbTamblorMain, "SheetMusicRentalInfo", {"ReferenceNum", "DealerNum", "RentalDate", "DueDate"},
                              rentals);
    }

    // Reference, publisher, part, copies, missing; optionally the section
    // ordering (left empty in rows without it).
    void addParts(QList<QVariantList> parts)
    {
        QStringList fields{"ReferenceNum", "Publisher", "Part", "NumOfCopies", "NumOfCopiesMissing"};
        if (std::any_of(parts.begin(), parts.end(), [](const QVariantList& p) { return p.size() > 5; })) {
            fields << "SectionOrdering";
            for (QVariantList& p : parts)
                p.resize(6);
        }
        setup::appendRows(*dm->dbTamblorMain, "SheetMusicDetail", fields, parts);
    }

    // The owned titles' listing results.
    void buildListingResults() { BuildOwnedMusicResults(*dm, "Complete Listing"); }

    // Answers the next print dialog of a file device: OK, with `fileName` typed
    // in when given; or Cancel.
    void answerPrintDialog(bool ok, const QString& fileName = {})
    {
        script.answerDialog([ok, fileName](QDialog& d) {
            if (!fileName.isEmpty())
                d.findChild<QLineEdit*>("edtFileName")->setText(fileName);
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
    }

    // Answers the next Print Options dialog with item `index` and OK.
    void answerPrintOptions(int index)
    {
        script.answerDialog([index](QDialog& d) {
            d.findChild<QAbstractButton*>(QString("rbPrintOption%1").arg(index))->click();
            d.findChild<QAbstractButton*>("OKBtn")->click();
            return d.result();
        });
    }

    static QString pdfText(const QString& file)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", file, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    std::unique_ptr<CatalogueReports> reports;
    RecordedOpener opener;
    QStringList& opened = opener.opened;
};
