// Where the update checker looks and what it trusts. Everything here is a
// setting of group "Update" (the site addresses are the help menu's, group
// "Help") with a built-in default, read on the GUI thread and handed to the
// worker before it moves to the update thread. They are kept in the panel's
// own file beside the window geometry (organisation FILE_DIR, application
// REG_NAME), not in the settings file, so loading a scene leaves them alone.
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

// Reads the settings; call on the GUI thread. The first call takes over
// what an earlier version left in the settings file. A PublicKey that is not
// a sound Ed25519 key is refused with a warning, and the built-in key used.
UpdateSettings loadUpdateSettings();

// Stores one of them ("Update"/"Host" and the like) in the panel's own file.
void storePortSetting(const QString &group, const QString &key, const QString &value);

// The address of the update information document on host; an empty URL when
// the host setting is not a bare host name with an optional port.
QUrl informationUrl(const QString &host);
