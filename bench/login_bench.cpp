// links: app setup Qt6::Widgets
//
// Log-in to main window over a sample library, in a fresh process per run (the
// table key is derived once per process, so only a fresh process shows it):
//   start    program start to the log-in form (data modules, security tables);
//   ok       OK in the log-in form to the main window shown;
//   ten      then ten library tables opened, as a catalogue window will;
//   bare     the floor: the same sixteen files attached and read by SQLite alone.
// Each is measured on the library as tamblor-newlibrary writes it now (derived
// key) and on the same library rewritten in the older form (every file keyed with
// the password itself, which the cipher stretches per file). Medians of
// TAMBLOR_BENCH_RUNS runs (default 7). Run: build/bench/login_bench

#include "app/TamblorProgram.h"
#include "app/TfrmMain.h"
#include "data/LibrarySettings.h"
#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "dbengine/TableKey.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/ScriptedDialogs.h"
#include "security/TfrmCustomLogin.h"
#include "setup/NewLibrary.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

const QString AdminPassword = QStringLiteral("Bench-Pass1");

double ms(qint64 ns) { return double(ns) / 1e6; }

QStringList tableFiles(const QString& programFolder)
{
    QStringList files;
    QDirIterator it(programFolder + "/Databases", {"*.dat"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

QString tablePasswordOf(const QString& programFolder)
{
    return settings::tablePassword(platform::IniFile(programFolder + "/Tamblor.INI"));
}

bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) return false;
    }
    return true;
}

// Rewrites every table file keyed with the password itself, as before keys were derived.
bool rewriteInOlderForm(const QString& programFolder)
{
    const QString password = tablePasswordOf(programFolder);
    const QByteArray raw = db::tablekey::rawKey(password).toUtf8();
    const QByteArray pw = password.toUtf8();
    for (const QString& file : tableFiles(programFolder)) {
        sqlite3* conn = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &conn, SQLITE_OPEN_READWRITE, nullptr);
        bool ok = sqlite3_key_v2(conn, "main", raw.constData(), int(raw.size())) == SQLITE_OK &&
                  sqlite3_exec(conn, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        const bool keyed = ok;
        if (!keyed) {   // a plain table stays plain
            sqlite3_close_v2(conn);
            continue;
        }
        ok = sqlite3_rekey_v2(conn, "main", pw.constData(), int(pw.size())) == SQLITE_OK;
        sqlite3_close_v2(conn);
        if (!ok) return false;
    }
    return true;
}

// One run in this process: prints "start ok ten" in milliseconds.
int runOnce(const QString& programFolder)
{
    platform::setProgramFilePath(programFolder + "/Tamblor");
    platform::setWindowsRoot(programFolder + "/drives");
    QElapsedTimer clock;
    qint64 formShown = 0, okPressed = 0;
    platform::ScriptedDialogs script;
    script.answerDialog([&](QDialog& d) {
        formShown = clock.nsecsElapsed();
        auto& form = dynamic_cast<TfrmCustomLogin&>(d);
        form.edUserID->setText("admin");
        form.edPassword->setText(AdminPassword);
        okPressed = clock.nsecsElapsed();
        form.OKBtn->click();
        return form.result();
    });
    clock.start();
    int exitCode = 0;
    if (!TamblorProgram::start(exitCode)) {
        std::fprintf(stderr, "start-up failed: %s\n", qPrintable(script.messages().join(" / ")));
        return 1;
    }
    frmMain->show();
    QApplication::processEvents();
    const qint64 shown = clock.nsecsElapsed();
    for (db::Table* t : {dmTamblorMain->tbSheetMusicMain, dmTamblorMain->tbSheetMusicDetail,
                         dmTamblorMain->tbSMCheckedOut, dmTamblorMain->tbSMPartsRequested, dmTamblorMain->tbBorrowers,
                         dmTamblorMain->tblkComposer, dmTamblorMain->tblkParts, dmTamblorMain->tblkPublisher,
                         dmTamblorMain->tblkStyle, dmTamblorMain->tblkGenre})
        t->open();
    const qint64 ten = clock.nsecsElapsed();
    if (!script.messages().isEmpty()) {
        std::fprintf(stderr, "messages: %s\n", qPrintable(script.messages().join(" / ")));
        return 1;
    }
    std::printf("%.2f %.2f %.2f\n", ms(formShown), ms(shown - okPressed), ms(ten - shown));
    TamblorProgram::finish();
    return 0;
}

// The floor: every table file of the library attached and read by SQLite alone,
// with the key in the form the file has. Prints milliseconds.
int runBare(const QString& programFolder, bool older)
{
    QElapsedTimer clock;
    clock.start();
    const QString password = tablePasswordOf(programFolder);
    const QByteArray key = older ? password.toUtf8() : db::tablekey::rawKey(password).toUtf8();
    sqlite3* conn = nullptr;
    sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE, nullptr);
    int n = 0;
    for (const QString& file : tableFiles(programFolder)) {
        const QString schema = QString("t%1").arg(n++);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn, ("ATTACH DATABASE ? AS " + schema + " KEY ?").toUtf8().constData(), -1, &st, nullptr);
        const QByteArray f = QFile::encodeName(file);
        sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        if (sqlite3_exec(conn, ("SELECT count(*) FROM " + schema + ".sqlite_master").toUtf8().constData(), nullptr,
                         nullptr, nullptr) != SQLITE_OK) {
            // The older library keeps its plain tables plain.
            sqlite3_exec(conn, ("DETACH DATABASE " + schema).toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_prepare_v2(conn, ("ATTACH DATABASE ? AS " + schema).toUtf8().constData(), -1, &st, nullptr);
            sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    }
    sqlite3_close_v2(conn);
    std::printf("%.2f\n", ms(clock.nsecsElapsed()));
    return 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QList<double> child(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(120000);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        return {};
    }
    QList<double> out;
    for (const QByteArray& x : p.readAllStandardOutput().trimmed().split(' ')) out << x.toDouble();
    return out;
}

int compare()
{
    QTemporaryDir tmp;
    const QString current = tmp.filePath("current");
    const QString older = tmp.filePath("older");
    setup::createLibrary({current, AdminPassword, true});
    QDir().mkpath(current + "/drives/c/temp");
    if (!copyFolder(current, older) || !rewriteInOlderForm(older)) {
        std::fprintf(stderr, "cannot write the library in the older form\n");
        return 1;
    }
    const int runs = std::max(1, qEnvironmentVariableIntValue("TAMBLOR_BENCH_RUNS") ? qEnvironmentVariableIntValue("TAMBLOR_BENCH_RUNS") : 7);
    std::printf("log-in over the sample library (%lld table files), median of %d fresh processes, ms\n",
                static_cast<long long>(tableFiles(current).size()), runs);
    std::printf("%-34s %10s %10s %10s %10s\n", "library form", "start", "ok->shown", "ten tables", "bare sqlite");
    for (const auto& [name, folder, older] : {std::tuple{"derived key (now)", current, false},
                                              std::tuple{"password per file (before)", older, true}}) {
        QList<double> start, ok, ten, bare;
        for (int i = 0; i < runs; ++i) {
            const QList<double> r = child({"--one", folder});
            const QList<double> b = child({older ? "--bare-older" : "--bare", folder});
            if (r.size() != 3 || b.size() != 1) return 1;
            start << r[0];
            ok << r[1];
            ten << r[2];
            bare << b[0];
        }
        std::printf("%-34s %10.1f %10.1f %10.1f %10.1f\n", name, median(start), median(ok), median(ten), median(bare));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--one") return runOnce(args[2]);
    if (args.size() == 3 && args[1] == "--bare") return runBare(args[2], false);
    if (args.size() == 3 && args[1] == "--bare-older") return runBare(args[2], true);
    return compare();
}
