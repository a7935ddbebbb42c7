#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <exception>

namespace platform {
namespace {

QMessageBox::StandardButtons toQt(MsgButtons b)
{
    QMessageBox::StandardButtons r;
    if (b & mbOK) r |= QMessageBox::Ok;
    if (b & mbCancel) r |= QMessageBox::Cancel;
    if (b & mbYes) r |= QMessageBox::Yes;
    if (b & mbNo) r |= QMessageBox::No;
    if (b & mbAbort) r |= QMessageBox::Abort;
    if (b & mbRetry) r |= QMessageBox::Retry;
    if (b & mbIgnore) r |= QMessageBox::Ignore;
    return r;
}

int fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok: return mbOK;
    case QMessageBox::Cancel: return mbCancel;
    case QMessageBox::Yes: return mbYes;
    case QMessageBox::No: return mbNo;
    case QMessageBox::Abort: return mbAbort;
    case QMessageBox::Retry: return mbRetry;
    case QMessageBox::Ignore: return mbIgnore;
    default: return mbCancel;
    }
}

class QtDialogs : public Dialogs {
public:
    int messageBox(MsgType type, const QString& text, const QString& caption, MsgButtons buttons,
                   MsgButton defaultButton) override
    {
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (type) {
        case MsgType::Information: icon = QMessageBox::Information; break;
        case MsgType::Warning: icon = QMessageBox::Warning; break;
        case MsgType::Error: icon = QMessageBox::Critical; break;
        case MsgType::Confirmation: icon = QMessageBox::Question; break;
        }
        QMessageBox box(icon, caption, text, toQt(buttons ? buttons : mbOK), QApplication::activeWindow());
        // Messages quote what users typed (titles, names): a "<b>" in them is text, never markup.
        box.setTextFormat(Qt::PlainText);
        if (defaultButton != mbNone)
            box.setDefaultButton(QMessageBox::StandardButton(int(toQt(defaultButton))));
        return fromQt(box.exec());
    }

    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        for (QLabel* label : dialog.findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        if (dialog.exec() != QDialog::Accepted) return false;
        value = dialog.textValue();
        return true;
    }

    bool fileDialog(FileDialogRequest& r) override
    {
        QString start = r.initialDir;
        // A proposed name with its own folder stands for itself, not inside the start folder.
        if (!r.fileName.isEmpty())
            start = start.isEmpty() || QFileInfo(r.fileName).isAbsolute() ? r.fileName : start + "/" + r.fileName;
        const QString chosen = r.save
            ? QFileDialog::getSaveFileName(QApplication::activeWindow(), r.title, start, r.filter)
            : QFileDialog::getOpenFileName(QApplication::activeWindow(), r.title, start, r.filter);
        if (chosen.isEmpty()) return false;
        r.fileName = chosen;
        return true;
    }

    int execDialog(QDialog& dialog) override { return dialog.exec(); }
};

QtDialogs& realDialogs()
{
    static QtDialogs d;
    return d;
}

Dialogs* installed = nullptr;

} // namespace

Dialogs& dialogs() { return installed ? *installed : realDialogs(); }

Dialogs* installDialogs(Dialogs* d)
{
    Dialogs* prev = installed;
    installed = d;
    return prev;
}

static QString appTitle()
{
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QApplication::applicationName() : t;
}

void showMessage(const QString& text) { dialogs().messageBox(MsgType::Information, text, appTitle(), mbOK); }

void showError(const QString& text) { dialogs().messageBox(MsgType::Error, text, appTitle(), mbOK); }

int messageDlg(const QString& text, MsgType type, MsgButtons buttons, MsgButton defaultButton)
{
    return dialogs().messageBox(type, text, appTitle(), buttons, defaultButton);
}

bool confirm(const QString& text)
{
    return dialogs().messageBox(MsgType::Confirmation, text, appTitle(), mbYes | mbNo) == mbYes;
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString value = defaultValue;
    if (!dialogs().inputQuery(caption, prompt, value)) return defaultValue;
    return value;
}

bool guarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

HourglassGuard::HourglassGuard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassGuard::~HourglassGuard()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform
