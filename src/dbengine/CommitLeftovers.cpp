#include "dbengine/CommitLeftovers.h"

#include "dbengine/FolderVfs.h"
#include "dbengine/LayerFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <optional>

namespace db {

namespace {

// A commit in progress writes its super-journal within moments, after it took
// every table it commits, so one that has not changed for a while is no
// commit's that still runs.
constexpr int SettledSuperJournalSecs = 30;

const char* const JournalSuffix = "-journal";

// What SQLite reads of a rollback journal to decide whether it is hot.
struct Journal {
    bool startsHot = false;   // a header: some change of its table may need rolling back
    QString superJournal;     // the name the journal ends with, as written; empty when none
};

// The super-journal name ends the journal, followed by its length, its
// checksum and the journal's magic number.
std::optional<Journal> readJournal(const QString& path)
{
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Journal out;
    const qint64 size = file.size();
    out.startsHot = size > 0 && file.read(1) != QByteArray(1, '\0');
    if (size < 20 || !file.seek(size - 16))
        return out;
    const QByteArray tail = file.read(16);
    const quint32 length = qFromBigEndian<quint32>(tail.constData());
    const quint32 checksum = qFromBigEndian<quint32>(tail.constData() + 4);
    if (tail.size() != 16 || tail.mid(8) != magic || length == 0 || length > size - 20 ||
        !file.seek(size - 16 - length))
        return out;
    const QByteArray name = file.read(length);
    quint32 sum = 0;
    for (const char c : name)
        sum += quint32(qint32(static_cast<signed char>(c)));   // as SQLite sums it
    if (sum == checksum)
        out.superJournal = QString::fromUtf8(name);
    return out;
}

// A name a commit wrote stands for a file of this folder, or, written by an
// older version with a workstation's own path, for a file of that name in
// this folder when the path is another workstation's.
bool writtenFileExists(const QString& folder, const QString& name)
{
    return QFile::exists(sq::fileInFolder(folder, name)) ||
           (!sq::isVirtualName(name) && QFile::exists(folder + '/' + QFileInfo(name).fileName()));
}

// A journal holds nothing to roll back when it has no header, or when it names
// a super-journal that is gone: that commit went through.
bool isSpent(const QString& folder, const Journal& journal)
{
    return !journal.startsHot || (!journal.superJournal.isEmpty() && !writtenFileExists(folder, journal.superJournal));
}

QString tableOf(const QString& journalPath)
{
    return journalPath.chopped(int(qstrlen(JournalSuffix)));
}

// A journal holds its table's pages as they were when the journal was made, and
// SQLite writes a table file only after its journal exists. A table file not
// written since then holds those pages still, so playing the journal back
// changes nothing of it; unless the file is another one put in its place
// since (a back-up unpacked over the folder keeps the time each file had),
// which the journal would tear. Either way the journal is not played. Where
// the file system keeps no time of a file's making, nothing can be told.
bool cannotBelong(const QString& journalPath)
{
    const QString table = tableOf(journalPath);
    const QDateTime made = QFileInfo(journalPath).birthTime();
    const QDateTime written = QFileInfo(table).lastModified();
    return made.isValid() && written.isValid() && written < made;
}

enum class Leftover { Spent, Foreign };

// Under the table's write lock, as SQLite removes a journal it found spent: no
// writer can be making a fresh journal of that name meanwhile, and no other
// workstation is rolling it back. A spent journal is removed; one that cannot
// belong to its table file is renamed, kept for whoever looks into the crash.
void clearUnderLock(const QString& folder, const QString& journalFile, Leftover kind)
{
    const QString journalPath = folder + '/' + journalFile;
    const QString table = tableOf(journalPath);
    if (!QFileInfo(table).isFile())
        return;
    sq::LayerFile lock(table, sq::LayerFile::Access::Write);
    if (!lock.reserve())
        return;
    const std::optional<Journal> journal = readJournal(journalPath);
    if (!journal)
        return;
    if (kind == Leftover::Spent && isSpent(folder, *journal))
        QFile::remove(journalPath);
    if (kind == Leftover::Foreign && !isSpent(folder, *journal) && cannotBelong(journalPath))
        QFile::rename(journalPath, journalPath + SetAsideSuffix +
                                       QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmsszzz"));
}

std::optional<QStringList> listedJournals(const QString& superJournalPath)
{
    QFile file(superJournalPath);
    QStringList out;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& name : file.readAll().split('\0'))
        if (!name.isEmpty())
            out << QString::fromUtf8(name);
    return out;
}

} // namespace

void removeCommitLeftovers(const QString& folder)
{
    const QDir dir(folder);
    // The super-journals that a journal still needs, by file name.
    QSet<QString> named;
    bool everyJournalRead = true;
    for (const QString& j : dir.entryList({QString("*") + JournalSuffix}, QDir::Files | QDir::Hidden)) {
        std::optional<Journal> journal = readJournal(dir.filePath(j));
        if (journal && (isSpent(folder, *journal) || cannotBelong(dir.filePath(j)))) {
            clearUnderLock(folder, j, isSpent(folder, *journal) ? Leftover::Spent : Leftover::Foreign);
            journal = readJournal(dir.filePath(j));
        }
        everyJournalRead = everyJournalRead && (journal || !QFile::exists(dir.filePath(j)));
        if (journal && journal->startsHot && !journal->superJournal.isEmpty())
            named << QFileInfo(journal->superJournal).fileName();
    }
    if (!everyJournalRead)
        return;

    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-SettledSuperJournalSecs);
    const QString pattern = QString(CommitAnchor) + "-mj*";
    for (const QFileInfo& super : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden)) {
        if (named.contains(super.fileName()) || super.lastModified().toUTC() > settled)
            continue;
        const std::optional<QStringList> listed = listedJournals(super.filePath());
        bool listedLeft = !listed;
        for (const QString& journal : listed.value_or(QStringList()))
            listedLeft = listedLeft || writtenFileExists(folder, journal);
        if (!listedLeft)
            QFile::remove(super.filePath());
    }
}

QString olderCommitPath(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& j : dir.entryList({QString("*") + JournalSuffix}, QDir::Files | QDir::Hidden)) {
        const std::optional<Journal> journal = readJournal(dir.filePath(j));
        if (!journal || !journal->startsHot || journal->superJournal.isEmpty() ||
            sq::isVirtualName(journal->superJournal) || QFile::exists(journal->superJournal))
            continue;
        if (QFile::exists(dir.filePath(QFileInfo(journal->superJournal).fileName())))
            return QFileInfo(journal->superJournal).absolutePath();
    }
    return {};
}

} // namespace db
