#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types `text` into `w` as a keyboard does: a capital letter comes with a Shift key
// press of its own before it and its release after it. QTest::keyClicks sends the
// letters alone, and a control that takes a lone Shift for the end of the typing
// passes it.
inline void typeOnKeyboard(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.isUpper())
            QTest::keyClick(w, c.toLatin1(), Qt::ShiftModifier);
        else
            QTest::keyClicks(w, QString(c));
    }
}
