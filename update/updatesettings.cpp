#include "updatesettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "datamanager.h"
#include "defines.h"
#include "signaturecheck.h"

namespace {

const char *const kUpdateGroup = "Update";
const char *const kHostKey = "Host";
const char *const kVolumesKey = "VolumesFolder";
const char *const kPublicKeyKey = "PublicKey";
const char *const kHelpGroup = "Help";
const char *const kEnglishSiteKey = "EnglishSite";
const char *const kJapaneseSiteKey = "JapaneseSite";
// Set in the panel's own file once the settings file's copies were taken over.
const char *const kTakenOverKey = "Update/TakenFromSettingsFile";

struct PortKey {
    const char *group;
    const char *key;
};
const PortKey kPortKeys[] = {{kUpdateGroup, kHostKey},   {kUpdateGroup, kVolumesKey},
                             {kUpdateGroup, kPublicKeyKey}, {kHelpGroup, kEnglishSiteKey},
                             {kHelpGroup, kJapaneseSiteKey}};

const char *const kDefaultHost = "orvane.com";
// The maker's release signing key (public half, base64 of the raw 32 bytes).
const char *const kDefaultPublicKey = "VN7py2YB4DrcY256MZSs0abzzLzd8zuHkPgLGlqhxs0=";
const char *const kDefaultEnglishSite = "https://orvane.com";
const char *const kDefaultJapaneseSite = "https://orvane.jp";

const char *const kInformationPath = "/download/fw/mox-tessor/Mox-Tessor_UpdateInformation.json";

QString settingPath(const char *group, const char *key)
{
    return QString::fromLatin1(group) + QLatin1Char('/') + QString::fromLatin1(key);
}

// These settings belong to this installation, not to the mixer, so they
// live beside the window geometry, where a scene (a copy of the settings
// file) never reaches them. Earlier versions kept them in the settings
// file; whatever is still there is taken over once.
class PortSettings
{
public:
    PortSettings() : file(QSettings::NativeFormat, QSettings::UserScope, FILE_DIR, REG_NAME)
    {
        file.setIniCodec("UTF-8");
        if (file.value(QLatin1String(kTakenOverKey)).toBool())
            return;
        for (const PortKey &k : kPortKeys) {
            const QString path = settingPath(k.group, k.key);
            const QString old =
                dm.loadSettingString(QString::fromLatin1(k.group), QString::fromLatin1(k.key)).trimmed();
            if (!file.contains(path) && !old.isEmpty())
                file.setValue(path, old);
        }
        file.setValue(QLatin1String(kTakenOverKey), true);
        file.sync();
    }

    QString value(const char *group, const char *key, const QString &fallback)
    {
        const QString v = file.value(settingPath(group, key)).toString().trimmed();
        return v.isEmpty() ? fallback : v;
    }

    QSettings file;
};

// The pinned key, unless the setting names a sound one; a key with which
// forged signatures would verify is refused, and said so.
QByteArray publicKeySetting(PortSettings &port)
{
    const QByteArray builtIn = QByteArray::fromBase64(kDefaultPublicKey);
    const QString text = port.value(kUpdateGroup, kPublicKeyKey, QString());
    if (text.isEmpty())
        return builtIn;
    const QByteArray::FromBase64Result key =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (key && isSoundEd25519Key(*key))
        return *key;
    // Once per value, not on every read.
    static QString refused;
    if (refused != text) {
        refused = text;
        qWarning("%s/%s is not a usable Ed25519 public key; the built-in key is used instead", kUpdateGroup,
                 kPublicKeyKey);
    }
    return builtIn;
}

} // namespace

UpdateSettings loadUpdateSettings()
{
    PortSettings port;
    UpdateSettings s;
    s.host = port.value(kUpdateGroup, kHostKey, QString::fromLatin1(kDefaultHost));
    const QString defaultVolumes =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ORVANE/Volumes");
    s.volumesFolder = port.value(kUpdateGroup, kVolumesKey, defaultVolumes);
    s.publicKey = publicKeySetting(port);
    s.englishSite = port.value(kHelpGroup, kEnglishSiteKey, QString::fromLatin1(kDefaultEnglishSite));
    s.japaneseSite = port.value(kHelpGroup, kJapaneseSiteKey, QString::fromLatin1(kDefaultJapaneseSite));
    return s;
}

void storePortSetting(const QString &group, const QString &key, const QString &value)
{
    PortSettings port;
    port.file.setValue(group + QLatin1Char('/') + key, value);
    port.file.sync();
}

QUrl informationUrl(const QString &host)
{
    // Only a host and a port may come from the setting: anything that could
    // change the scheme, add credentials or move the path is refused.
    if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('@'))
        || host.contains(QLatin1Char('?')) || host.contains(QLatin1Char('#')) || host.contains(QLatin1Char('\\')))
        return QUrl();
    QUrl url(QStringLiteral("https://") + host + QLatin1String(kInformationPath), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")
        || url.path() != QLatin1String(kInformationPath) || !url.userInfo().isEmpty())
        return QUrl();
    return url;
}
