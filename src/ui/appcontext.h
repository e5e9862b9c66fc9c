#pragma once

#include "core/hjpzconfig.h"
#include "core/session.h"

#include <QString>
#include <functional>

namespace cropdesk::ui {

class Messages;

// What every window of the main program is made with.
struct AppContext
{
    core::Session& session;
    ui::Messages& messages;
    QString programFolder;
    core::HjpzConfig config;
    // Starts a program or document by name from the program folder, or opens a web page given by
    // its address; false when it could not.
    std::function<bool(const QString& name)> startProgram;

    db::ServerLocation location() const { return config.location(config.folder()); }
};

QString applicationTitle();
QString makerWebPage();

// Starts `name` from `folder` detached, or opens the web page `name`; false when it could not.
bool startFromFolder(const QString& folder, const QString& name);

} // namespace cropdesk::ui
