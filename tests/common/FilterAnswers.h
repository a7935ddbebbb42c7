#pragma once

#include "dbengine/DataSet.h"
#include "platform/ScriptedDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Answers the next Filter dialog of a navigator: only the rows whose `field`
// contains `text`, typed and applied as a user does.
inline void answerFilterContains(platform::ScriptedDialogs& script, const QString& field, const QString& text)
{
    script.answerDialog([field, text](QDialog& d) {
        auto* fields = d.findChild<QComboBox*>("cbField");
        fields->setCurrentIndex(fields->findText(field));
        auto* match = d.findChild<QComboBox*>("cbMatch");
        match->setCurrentIndex(match->findData(int(db::UserFilterCondition::Match::Contains)));
        QTest::keyClicks(d.findChild<QLineEdit*>("edValue"), text);
        QTest::mouseClick(d.findChild<QPushButton*>("btnApply"), Qt::LeftButton);
        return d.result();
    });
}
