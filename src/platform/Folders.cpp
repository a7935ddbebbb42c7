#include "platform/Folders.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

QString rootOverride;
QString programOverride;
std::function<bool(const QString&)> shellHandler;
int shellOpenWaitMs = 5000;

QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

const QRegularExpression& drivePath()
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z]):(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Runs the desktop's opener on `target` and waits, within the bound, for its exit.
bool runOpener(const QString& target)
{
    auto* opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"), {target});
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    if (!QCoreApplication::instance()) {
        opener->waitForFinished(shellOpenWaitMs);
    } else if (opener->state() != QProcess::NotRunning) {
        HourglassGuard hourglass;
        QEventLoop wait;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(opener, &QProcess::finished, &wait, &QEventLoop::quit);
        QObject::connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
        bound.start(shellOpenWaitMs);
        // Painting and timers go on; input would start a second open inside this one.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (opener->state() != QProcess::NotRunning) {
        // Destroying the process object would kill the opener, and with it maybe the program showing the file.
        opener->setParent(QCoreApplication::instance());
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return true;
    }
    const bool ok = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return ok;
}

} // namespace

QString windowsRoot()
{
    if (!rootOverride.isEmpty())
        return rootOverride;
    const QString fromEnv = qEnvironmentVariable("TAMBLOR_WINDOWS_ROOT");
    if (!fromEnv.isEmpty())
        return withoutTrailingSlash(QDir::fromNativeSeparators(fromEnv));
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return withoutTrailingSlash(data) + QStringLiteral("/TamblorFolvane/drives");
}

void setWindowsRoot(const QString& folder)
{
    rootOverride = folder.isEmpty() ? QString() : withoutTrailingSlash(QDir::fromNativeSeparators(folder));
}

QString mapWindowsPath(const QString& windowsPath)
{
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QRegularExpressionMatch m = drivePath().match(path);
    if (!m.hasMatch())
        return path;
    QString rest = m.captured(2);
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/')); // "c:temp" names the same folder as "c:\temp" here
    return windowsRoot() + QLatin1Char('/') + m.captured(1).toLower() + rest;
}

QString programFilePath()
{
    return programOverride.isEmpty() ? QCoreApplication::applicationFilePath() : programOverride;
}

void setProgramFilePath(const QString& path)
{
    programOverride = path;
}

QString programFolder()
{
    return QFileInfo(programFilePath()).absolutePath() + QLatin1Char('/');
}

QString documentsFolder()
{
    // A documents folder that is named but missing is as good as none: the
    // results written there would fail later, far from the cause.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QFileInfo(docs).isDir())
        return {};
    return withoutTrailingSlash(docs);
}

bool shellOpen(const QString& fileOrUrl)
{
    const QString target = drivePath().match(fileOrUrl).hasMatch() ? mapWindowsPath(fileOrUrl) : fileOrUrl;
    if (shellHandler)
        return shellHandler(target);
    const QUrl asUrl(target);
    const bool isUrl = asUrl.isValid() && asUrl.scheme().size() > 1;
    return runOpener(isUrl ? target : QFileInfo(target).absoluteFilePath());
}

void setShellOpenWait(int milliseconds)
{
    shellOpenWaitMs = milliseconds;
}

void setShellOpenHandler(std::function<bool(const QString&)> handler)
{
    shellHandler = std::move(handler);
}

} // namespace platform
