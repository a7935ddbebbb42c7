#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

QString rootOverride;
QString programOverride;
std::function<bool(const QString&)> shellHandler;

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
    return QDesktopServices::openUrl(isUrl ? asUrl : QUrl::fromLocalFile(target));
}

void setShellOpenHandler(std::function<bool(const QString&)> handler)
{
    shellHandler = std::move(handler);
}

} // namespace platform
