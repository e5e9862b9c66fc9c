#pragma once

class QCoreApplication;

namespace cropdesk::ui {

// Makes a program speak Chinese whatever the machine is set to: dates and numbers in the Chinese
// forms (the workstation's locale when it is a Chinese one, else zh_CN) and Qt's own texts
// (message-box buttons, file dialogs, context menus, the print preview) translated. Call once,
// before any window is made. Returns false when Qt's translations are not installed.
bool speakChinese(QCoreApplication& app);

} // namespace cropdesk::ui
