#pragma once

class QLineEdit;

namespace sec {

// Makes `edit` a password box: every character typed shows as "*", whatever
// masking character the desktop's style would choose.
void makePasswordBox(QLineEdit& edit);

} // namespace sec
