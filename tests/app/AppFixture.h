#pragma once

#include "app/ProgramEnd.h"
#include "app/TamblorProgram.h"
#include "app/TfrmMain.h"
#include "common/RecordedOpener.h"
#include "data/TdmTamblorMain.h"
#include "common/LibraryFixture.h"
#include "security/TfrmCustomLogin.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

// A library, its two data modules and (through `login`) the main window.
class AppFixture : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
    }

    void TearDown() override
    {
        TamblorProgram::finish();
        LibraryFixture::TearDown();
    }

    void answerLogin(const QString& user, const QString& password)
    {
        script.answerDialog([user, password](QDialog& d) {
            auto& form = dynamic_cast<TfrmCustomLogin&>(d);
            form.edUserID->setText(user);
            form.edPassword->setText(password);
            form.OKBtn->click();
            return form.result();
        });
    }

    void answerCancel()
    {
        script.answerDialog([](QDialog& d) {
            dynamic_cast<TfrmCustomLogin&>(d).CancelBtn->click();
            return d.result();
        });
    }

    void createModules()
    {
        if (!dmTamblorMain) dmTamblorMain = new TdmTamblorMain;
        if (!dmSecurity) dmSecurity = new TdmSecurity;
    }

    // Creates the main window after the scripted log-in answers.
    void createMain()
    {
        createModules();
        frmMain = new TfrmMain;
    }

    void loginAs(const QString& user, const QString& password)
    {
        answerLogin(user, password);
        createMain();
    }

    // Adds accounts through a security module of their own, closed again afterwards.
    void addUsers(const QList<User>& users)
    {
        TdmSecurity s;
        for (const User& u : users) addUser(s, u);
        s.closeTables();
    }

    QString resultsPath() const { return dmTamblorMain->ResultsPath; }

    void setIniLine(const QString& section, const QString& line)
    {
        QFile f(programFolder + "/Tamblor.INI");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        const QString header = "[" + section + "]\n";
        if (text.contains(header))
            text.replace(header, header + line + "\n");
        else
            text += "\n" + header + line + "\n";
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    RecordedOpener opener;
    QStringList& opened = opener.opened;
};
