#include "platform/ScriptedDialogs.h"

#include <QDialog>

namespace platform {

ScriptedDialogs::ScriptedDialogs() { previous = installDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { installDialogs(previous); }

QStringList ScriptedDialogs::messages() const
{
    QStringList r;
    for (const Shown& s : log)
        if (s.kind == Shown::Message) r << s.text;
    return r;
}

QString ScriptedDialogs::lastMessage() const
{
    const QStringList m = messages();
    return m.isEmpty() ? QString() : m.last();
}

int ScriptedDialogs::messageBox(MsgType type, const QString& text, const QString& caption, MsgButtons buttons,
                                MsgButton defaultButton)
{
    log.append({Shown::Message, type, caption, text});
    if (!messageAnswers.empty()) {
        const int a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    if (defaultButton != mbNone) return defaultButton;
    if (buttons & mbOK) return mbOK;
    if (buttons & mbYes) return mbYes;
    return mbOK;
}

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    log.append({Shown::Input, MsgType::Information, caption, prompt});
    if (inputAnswers.empty()) return false;
    const auto [ok, text] = inputAnswers.front();
    inputAnswers.pop_front();
    if (ok) value = text;
    return ok;
}

bool ScriptedDialogs::fileDialog(FileDialogRequest& request)
{
    log.append({Shown::File, MsgType::Information, request.title, request.title});
    if (fileAnswers.empty()) return false;
    const auto [ok, path] = fileAnswers.front();
    fileAnswers.pop_front();
    if (ok && !path.isEmpty()) request.fileName = path;
    return ok;
}

int ScriptedDialogs::execDialog(QDialog& dialog)
{
    log.append({Shown::Dialog, MsgType::Information, dialog.windowTitle(), dialog.windowTitle()});
    if (dialogAnswers.empty()) return QDialog::Rejected;
    auto handler = std::move(dialogAnswers.front());
    dialogAnswers.pop_front();
    const int r = handler(dialog);
    dialog.setResult(r);
    return r;
}

} // namespace platform
