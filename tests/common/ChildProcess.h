#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

// This test binary run again as another workstation: the disabled test `test`
// ("Suite.DISABLED_Name"), with `env` added to its environment. With `ready`,
// returns once the child printed it (or ended).
inline std::unique_ptr<QProcess> startChildTest(const QString& test, const QMap<QString, QString>& env,
                                                const QByteArray& ready = {})
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    child->setProcessEnvironment(e);
    child->start(QCoreApplication::applicationFilePath(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test});
    if (!ready.isEmpty()) {
        QByteArray out;
        while (!out.contains(ready) && child->waitForReadyRead(20000))
            out += child->readAllStandardOutput();
        EXPECT_TRUE(out.contains(ready)) << out.toStdString();
    }
    return child;
}
