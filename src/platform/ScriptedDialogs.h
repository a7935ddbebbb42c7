#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <deque>
#include <functional>

namespace platform {

// Test stand-in for Dialogs: answers from queues, records every text shown.
// A message box with no queued answer answers its default button, as Enter does,
// or else its first "positive" button (OK, Yes), so that unscripted informational
// boxes never block.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input, File, Dialog } kind;
        MsgType type = MsgType::Information;
        QString caption;
        QString text;  // message text, input prompt, file dialog title or dialog window title
    };

    ScriptedDialogs();   // installs itself
    ~ScriptedDialogs() override;  // restores the previous object

    // Answers, consumed in order.
    void answerMessage(int button) { messageAnswers.push_back(button); }
    void answerInput(bool ok, const QString& text = {}) { inputAnswers.push_back({ok, text}); }
    void answerFile(bool ok, const QString& path = {}) { fileAnswers.push_back({ok, path}); }
    // The handler may drive the dialog's widgets; its return value is the dialog's result.
    void answerDialog(std::function<int(QDialog&)> handler) { dialogAnswers.push_back(std::move(handler)); }

    const QList<Shown>& shown() const { return log; }
    QStringList messages() const;  // texts of message boxes, in order
    QString lastMessage() const;
    void clear() { log.clear(); }

    int messageBox(MsgType type, const QString& text, const QString& caption, MsgButtons buttons,
                   MsgButton defaultButton = mbNone) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool fileDialog(FileDialogRequest& request) override;
    int execDialog(QDialog& dialog) override;

private:
    std::deque<int> messageAnswers;
    std::deque<std::pair<bool, QString>> inputAnswers;
    std::deque<std::pair<bool, QString>> fileAnswers;
    std::deque<std::function<int(QDialog&)>> dialogAnswers;
    QList<Shown> log;
    Dialogs* previous = nullptr;
};

} // namespace platform
