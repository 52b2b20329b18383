#include "updatesettings.h"

#include <QDir>
#include <QStandardPaths>

#include "datamanager.h"

namespace {

const char *const kUpdateGroup = "Update";
const char *const kHostKey = "Host";
const char *const kVolumesKey = "VolumesFolder";
const char *const kPublicKeyKey = "PublicKey";
const char *const kHelpGroup = "Help";
const char *const kEnglishSiteKey = "EnglishSite";
const char *const kJapaneseSiteKey = "JapaneseSite";

const char *const kDefaultHost = "orvane.com";
// The maker's release signing key (public half, base64 of the raw 32 bytes).
const char *const kDefaultPublicKey = "VN7py2YB4DrcY256MZSs0abzzLzd8zuHkPgLGlqhxs0=";
const char *const kDefaultEnglishSite = "https://orvane.com";
const char *const kDefaultJapaneseSite = "https://orvane.jp";

const char *const kInformationPath = "/download/fw/mox-tessor/Mox-Tessor_UpdateInformation.json";

QString settingOr(const char *group, const char *key, const QString &fallback)
{
    const QString value = dm.loadSettingString(QString::fromLatin1(group), QString::fromLatin1(key)).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

UpdateSettings loadUpdateSettings()
{
    UpdateSettings s;
    s.host = settingOr(kUpdateGroup, kHostKey, QString::fromLatin1(kDefaultHost));
    const QString defaultVolumes =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ORVANE/Volumes");
    s.volumesFolder = settingOr(kUpdateGroup, kVolumesKey, defaultVolumes);
    s.publicKey = QByteArray::fromBase64(
        settingOr(kUpdateGroup, kPublicKeyKey, QString::fromLatin1(kDefaultPublicKey)).toLatin1());
    s.englishSite = settingOr(kHelpGroup, kEnglishSiteKey, QString::fromLatin1(kDefaultEnglishSite));
    s.japaneseSite = settingOr(kHelpGroup, kJapaneseSiteKey, QString::fromLatin1(kDefaultJapaneseSite));
    return s;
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
