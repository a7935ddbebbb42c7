#include "platform/Dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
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
        // The box sizes itself to its content and leaves the caption too little room.
        if (QLayout* layout = box.layout())
            showCaptionWhole(box, *layout);
        return fromQt(box.exec());
    }

    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        dialog.minimumSizeHint();   // the dialog lays out its controls when first asked for a size
        if (QLayout* layout = dialog.layout())
            showCaptionWhole(dialog, *layout);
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

int captionRoom(const QString& caption)
{
    // Title bars draw in the desktop's title font, bold in most themes, beside an icon and the
    // minimise, maximise and close buttons, each about as wide as the bar is high.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 10;
    return metrics.horizontalAdvance(caption) + 4 * button + 2 * metrics.averageCharWidth();
}

void showCaptionWhole(QWidget& window, QLayout& layout)
{
    const QMargins m = layout.contentsMargins();
    const int room = captionRoom(window.windowTitle()) - m.left() - m.right();
    if (auto* box = qobject_cast<QBoxLayout*>(&layout))
        box->addStrut(room);
    else if (auto* grid = qobject_cast<QGridLayout*>(&layout))   // a row of its own below the content
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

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
