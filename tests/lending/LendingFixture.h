#pragma once

#include "common/ChildProcess.h"
#include "common/FilterAnswers.h"
#include "common/LibraryFixture.h"
#include "dbengine/DataSource.h"
#include "dbengine/Query.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "lending/TfrmChooseBorrower.h"
#include "setup/TableRows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The sample library, its data module and a clerk's session with no borrower chosen
// yet. One more title heads the list: "Concerto in D" by Albinoni (number 50) with
// three parts whose copies are 4, unknown and 2, in sections 10, unknown and 30.
class LendingTest : public ProgramFolderTest {
protected:
    static constexpr int Albinoni = 50;

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeLibrary(false, true);
        openModule();
        db::Database& library = *dm->dbTamblorMain;
        setup::appendRows(library, "SheetMusicMain", {"ReferenceNum", "Composer", "Title"},
                          {{Albinoni, "Albinoni, Tomaso", "Concerto in D"}});
        setup::appendRows(library, "SheetMusicDetail",
                          {"ReferenceNum", "Part", "Publisher", "NumOfCopies", "NumOfCopiesMissing", "SectionOrdering"},
                          {{Albinoni, "Violin I", "Ricordi", 4, 0, 10},
                           {Albinoni, "Viola", "Ricordi", QVariant(), QVariant(), QVariant()},
                           {Albinoni, "Cello", "Ricordi", 2, 0, 30}});
        WorkingSession& s = workingSession();
        s.CurrentUserName = "clerk";
        s.ChosenBorrowerNum = -1;
    }

    // A row of a table seen through another workstation's connection to this library;
    // an edit still open is dropped when it goes.
    struct RowElsewhere {
        db::Session session{"OtherWorkstation"};
        std::unique_ptr<db::Database> database;
        db::Table table;
        ~RowElsewhere()
        {
            table.cancel();
            table.close();
            database->disconnect();
        }
    };
    // The row of `table` for Albinoni's concerto whose `field` holds `value`.
    std::unique_ptr<RowElsewhere> rowElsewhere(const QString& table, const QString& field, const QVariant& value)
    {
        auto held = std::make_unique<RowElsewhere>();
        held->session.open();
        held->session.addPassword(TablePassword);
        held->database = std::make_unique<db::Database>(held->session, "dbnOther");
        held->database->setDirectory(programFolder + "/Databases");
        held->database->connect();
        held->table.setDatabase(held->database.get());
        held->table.setTableName(table);
        held->table.open();
        EXPECT_TRUE(held->table.locate({"ReferenceNum", field}, {Albinoni, value}));
        return held;
    }

    // Another workstation editing the part `part` of Albinoni's concerto while it lives;
    // this session tries its lock only once.
    std::unique_ptr<RowElsewhere> holdPartRow(const QString& part)
    {
        auto held = rowElsewhere("SheetMusicDetail", "Part", part);
        held->table.edit();
        dm->dbTamblorSession->setLockRetryCount(1);
        return held;
    }

    // Another workstation stores `day` as `dateField` of the row of `table` for the
    // part `part` of Albinoni's concerto.
    void storeDateElsewhere(const QString& table, const QString& part, const QString& dateField, const QDate& day)
    {
        auto other = rowElsewhere(table, "Part", part);
        other->table.edit();
        other->table.fieldByName(dateField).setAsDate(day);
        other->table.post();
    }

    // Runs `test`, a disabled test of an OtherWorkstation fixture, as a second
    // workstation of this library, and returns once it ended.
    void onOtherWorkstation(const QString& test)
    {
        auto child = startChildTest(test, {{"TAMBLOR_LIBRARY_FOLDER", programFolder}});
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
    }

    QStringList loansOf(int referenceNum, const QStringList& fields)
    {
        return libraryRows("select * from SMCheckedOut where ReferenceNum = " + QString::number(referenceNum)
                        + " order by SectionOrdering, Part",
                    fields);
    }

    static QString day(int fromToday) { return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate); }

    // Types `text` into the cell of `field` on the grid's current row, as a user does:
    // the grid takes the focus and the cell's editor the keys.
    static void typeInCell(dbw::DBGrid* grid, const QString& field, const QString& text)
    {
        QWidget* window = grid->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(grid->currentRow(), grid->columnOf(field)));
        QApplication::processEvents();
        QWidget* editor = grid->cellEditor();
        ASSERT_NE(editor, nullptr) << field.toStdString();
        QTest::keyClicks(editor, text);
    }

    void answerFilterContains(const QString& field, const QString& text)
    {
        ::answerFilterContains(script, field, text);
    }

    // Answers the next borrower chooser: picks the borrower of that last name and
    // presses OK, or presses Cancel when no name is given.
    void answerChooser(const QString& lastName = {})
    {
        script.answerDialog([this, lastName](QDialog& d) {
            auto& chooser = dynamic_cast<TfrmChooseBorrower&>(d);
            if (lastName.isEmpty()) {
                chooser.Button2->click();
            } else {
                EXPECT_TRUE(dm->tbBorrowers->locate("LastName", lastName));
                chooser.btnOK->click();
            }
            return chooser.result();
        });
    }
};

// Another workstation of the library a LendingTest made (a second process, so its
// record locks are its own): its data module open and its own clerk logged in.
class OtherWorkstation : public ProgramFolderTest {
protected:
    static constexpr int Albinoni = 50;   // the concerto LendingTest adds

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        platform::setProgramFilePath(qEnvironmentVariable("TAMBLOR_LIBRARY_FOLDER") + "/Tamblor");
        openModule();
        workingSession().CurrentUserName = "other";
        workingSession().ChosenBorrowerNum = -1;
    }
};
