#include "app/StartupHelpers.h"

#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

void CopyFileByStream(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        platform::showMessage("File " + QDir::toNativeSeparators(source) + " not found");
        return;
    }
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QString("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(destination), out.errorString()).toStdString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) throw std::runtime_error(in.errorString().toStdString());
        if (n == 0) break;
        if (out.write(buffer, n) != n) throw std::runtime_error(out.errorString().toStdString());
    }
    if (!out.flush()) throw std::runtime_error(out.errorString().toStdString());
}

void DisableWindowsGhosting() {}
