// Where the update checker looks and what it trusts. Everything here is a
// setting of group "Update" (the site addresses are the help menu's, group
// "Help") with a built-in default, read on the GUI thread and handed to the
// worker before it moves to the update thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

struct UpdateSettings {
    QString host;          // the download server, "name" or "name:port"; the scheme is always https
    QString volumesFolder; // where update images are unpacked ("mounted")
    QByteArray publicKey;  // the maker's Ed25519 signing key, 32 raw bytes
    QString englishSite;   // the maker's global web site
    QString japaneseSite;  // the maker's Japanese web site
};

// Reads the settings through the store; call on the GUI thread.
UpdateSettings loadUpdateSettings();

// The address of the update information document on host; an empty URL when
// the host setting is not a bare host name with an optional port.
QUrl informationUrl(const QString &host);
