#include "common/LibraryFixture.h"

#include "data/UnitUtilsTamblor.h"
#include "dbengine/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <iostream>

namespace {

class BorrowerNumWorkstationsTest : public ProgramFolderTest {};

constexpr int PerWorkstation = 200;

} // namespace

// Run only as a child of the next test: a workstation of the library in
// TAMBLOR_LIBRARY_FOLDER that takes its numbers once the file "go" appears.
TEST_F(BorrowerNumWorkstationsTest, DISABLED_TakeNumbers)
{
    const QString folder = qEnvironmentVariable("TAMBLOR_LIBRARY_FOLDER");
    platform::setProgramFilePath(folder + "/Tamblor");
    openModule();
    std::cout << "READY" << std::endl;
    while (!QFile::exists(folder + "/go"))
        QThread::msleep(1);
    for (int i = 0; i < PerWorkstation; ++i) {
        try {
            const int n = NextBorrowerNum();
            std::cout << "N " << n << '\n';
        } catch (const db::Error& e) {
            std::cout << "ERROR " << e.message().toStdString() << '\n';
        }
    }
    std::cout << "DONE" << std::endl;
}

// Two workstations asking for borrower numbers at the same moment, again and
// again: each waits for the other's short step, so no call fails, and the
// numbers are unique and follow on from the stored one without a gap.
TEST_F(BorrowerNumWorkstationsTest, TwoWorkstationsTakeNumbersWithoutALockError)
{
    makeLibrary();
    QProcess children[2];
    for (QProcess& child : children) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAMBLOR_LIBRARY_FOLDER", path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=BorrowerNumWorkstationsTest.DISABLED_TakeNumbers"});
    }
    QByteArray out[2];
    for (int i = 0; i < 2; ++i) {
        while (!out[i].contains("READY") && children[i].waitForReadyRead(30000))
            out[i] += children[i].readAllStandardOutput();
        ASSERT_TRUE(out[i].contains("READY")) << out[i].toStdString();
    }
    QFile go(path("go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();

    QList<int> numbers;
    QStringList errors;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(children[i].waitForFinished(60000));
        out[i] += children[i].readAllStandardOutput();
        EXPECT_TRUE(out[i].contains("DONE")) << children[i].readAllStandardError().toStdString();
        for (const QByteArray& line : out[i].split('\n')) {
            if (line.startsWith("N "))
                numbers << line.mid(2).toInt();
            else if (line.startsWith("ERROR "))
                errors << QString::fromUtf8(line);
        }
    }
    EXPECT_EQ(errors, QStringList());
    const QSet<int> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), 2 * PerWorkstation);
    EXPECT_EQ(*std::min_element(numbers.begin(), numbers.end()), 2);   // an empty counter counts as 1
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 2 * PerWorkstation + 1);
}
