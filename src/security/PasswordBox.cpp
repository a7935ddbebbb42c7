#include "security/PasswordBox.h"

#include <QLineEdit>

namespace sec {

void makePasswordBox(QLineEdit& edit)
{
    edit.setEchoMode(QLineEdit::Password);
    // The style decides the masking character; a style sheet is the one setting
    // that overrides it for a single box.
    edit.setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(int(u'*')));
}

} // namespace sec
