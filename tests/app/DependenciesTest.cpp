#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The Debian packages scripts/deps.sh installs, with `arguments` added to --list.
QStringList packages(const QStringList& arguments)
{
    QProcess p;
    p.start("bash", QStringList{TAMBLOR_SOURCE_DIR "/scripts/deps.sh", "--list"} + arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// ./run.sh installs what the program needs to build and run; the programs the
// tests read its files with come with ./test.sh alone.
TEST(Dependencies, TheProgramInstallsNoneOfTheTestsReaders)
{
    const QStringList program = packages({});
    const QStringList tests = packages({"--tests"});
    for (const char* needed : {"qt6-base-dev", "libzip-dev", "libsodium-dev", "xdg-utils"}) {
        EXPECT_TRUE(program.contains(needed)) << needed;
        EXPECT_TRUE(tests.contains(needed)) << needed;
    }
    for (const char* testsOnly : {"gnumeric", "libreoffice-writer-nogui", "python3-xlrd", "libgtest-dev",
                                  "libfreexl-dev", "poppler-utils"}) {
        EXPECT_FALSE(program.contains(testsOnly)) << testsOnly;
        EXPECT_TRUE(tests.contains(testsOnly)) << testsOnly;
    }
}

} // namespace
