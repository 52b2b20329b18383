// The seven rows of the update windows' texts, as UTF-8 literals.
#include "updatetexts.h"

// Supplies the wording of the update windows and the two helpers that go with it. A caller turns a
// system language into a row number with translationRow, indexes trans with it and reads the texts
// by field name; siteLink builds the anchor that goes after a row's download error text. Rows
// match TranslationRow by position alone, and every field is a QString, so a swapped row or text
// still compiles and simply shows the wrong words. The strings are built during static
// initialization, so static initializers in other source files must not read the table.
const Translation trans[kRowCount] = {
    // English
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("Cancel"),
        QString::fromUtf8("Update now"),
        QString::fromUtf8("Update later"),
        QString::fromUtf8("Do not show this message again"),
        QString::fromUtf8("ORVANE Update Information"),
        QString::fromUtf8("Current Version: "),
        QString::fromUtf8("Latest Version: "),
        QString::fromUtf8("<font size=+1><b>The newest version of the Settings Panel has been released.</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>The newest version of the unit firmware has been released.</b></font><br>"),
        QString::fromUtf8("ORVANE Latest Information"),
        QString::fromUtf8("The update file could not be downloaded.<br>Please try again after waiting a little while.<br>                You can also download it manually from the ORVANE website.<br>"),
        QString::fromUtf8("<b>Downloading</b>"),
    },
    // French
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("Annuler"),
        QString::fromUtf8("Mettre à jour"),
        QString::fromUtf8("Plus tard"),
        QString::fromUtf8("Ne plus afficher ce message"),
        QString::fromUtf8("Informations de mise à jour ORVANE"),
        QString::fromUtf8("Version actuelle : "),
        QString::fromUtf8("Dernière version : "),
        QString::fromUtf8("<font size=+1><b>Il existe une version plus récente du panneau de réglages Settings Panel.</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>Il existe une version plus récente du firmware de l'unité.</b></font><br>"),
        QString::fromUtf8("Dernières informations ORVANE"),
        QString::fromUtf8("Le fichier de mise à jour n'a pas pu être téléchargé.<br>Veuillez réessayer après avoir attendu un peu.<br>                Vous pouvez également le télécharger manuellement depuis le site Web Orvane.<br>"),
        QString::fromUtf8("<b>Téléchargement</b>"),
    },
    // Spanish
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("Cancelar"),
        QString::fromUtf8("Actualizar ahora"),
        QString::fromUtf8("Actualizar más tarde"),
        QString::fromUtf8("No volver a ver este mensaje"),
        QString::fromUtf8("Información de actualización ORVANE"),
        QString::fromUtf8("Versión actual: "),
        QString::fromUtf8("Última versión: "),
        QString::fromUtf8("<font size=+1><b>Hay una nueva versión disponible del Settings Panel.</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>Hay una nueva versión disponible del firmware de la unidad.</b></font><br>"),
        QString::fromUtf8("Últimas novedades de ORVANE"),
        QString::fromUtf8("El fichero de actualización no ha podido ser descargado.<br>Pruebe de nuevo después de unos minutos.<br>                También puede descargarlo manualmente desde la página web de ORVANE.<br>"),
        QString::fromUtf8("<b>Descargando</b>"),
    },
    // German
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("Abbrechen"),
        QString::fromUtf8("Update jetzt"),
        QString::fromUtf8("Update später"),
        QString::fromUtf8("Diese Meldung nicht mehr anzeigen"),
        QString::fromUtf8("ORVANE Update-Information"),
        QString::fromUtf8("Aktuelle Version: "),
        QString::fromUtf8("Neue Version: "),
        QString::fromUtf8("<font size=+1><b>Eine neue Version des Einstellungsfelds ist verfügbar.</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>Eine neue Version der Gerätefirmware ist verfügbar.</b></font><br>"),
        QString::fromUtf8("ORVANE – Neueste Informationen"),
        QString::fromUtf8("Die Update-Datei konnte nicht heruntergeladen werden.<br>Bitte versuchen Sie es später noch einmal.<br>                Oder laden Sie das Update manuell von der ORVANE-Website herunter.<br>"),
        QString::fromUtf8("<b>Herunterladen</b>"),
    },
    // Italian
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("Annulla"),
        QString::fromUtf8("Aggiorna ora"),
        QString::fromUtf8("Aggiorna più tardi"),
        QString::fromUtf8("Non mostrare più questo messaggio"),
        QString::fromUtf8("ORVANE Informazioni di aggiornamento"),
        QString::fromUtf8("Versione corrente: "),
        QString::fromUtf8("Ultima versione: "),
        QString::fromUtf8("<font size=+1><b>È stata rilasciata la nuova versione del Settings Panel.</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>È stata rilasciata la versione più recente del firmware dell'unità.</b></font><br>"),
        QString::fromUtf8("ORVANE Ultime informazioni"),
        QString::fromUtf8("Il file di aggiornamento non può essere scaricato.<br>Attendere qualche istante e riprovare.<br>                È possibile scaricarlo manualmente dal sito web ORVANE.<br>"),
        QString::fromUtf8("<b>Scaricamento</b>"),
    },
    // Japanese
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("中止"),
        QString::fromUtf8("今すぐアップデートする"),
        QString::fromUtf8("あとでアップデートする"),
        QString::fromUtf8("同じメッセージを再度表示しない"),
        QString::fromUtf8("ORVANE Update Information"),
        QString::fromUtf8("現在のバージョン: "),
        QString::fromUtf8("新しいバージョン: "),
        QString::fromUtf8("<font size=+1><b>Settings Panelの最新版がリリースされました。</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>本体ファームウェアの最新版がリリースされました。</b></font><br>"),
        QString::fromUtf8("ORVANE Latest Information"),
        QString::fromUtf8("更新ファイルがダウンロードできませんでした。<br>時間を空けて再度お試しください。<br>                ORVANEホームページから手動でダウンロードしていただくこともできます。<br>"),
        QString::fromUtf8("<b>ダウンロード中</b>"),
    },
    // Chinese
    {
        QString::fromUtf8("OK"),
        QString::fromUtf8("取消"),
        QString::fromUtf8("现在更新"),
        QString::fromUtf8("往后更新"),
        QString::fromUtf8("不再显示此信息"),
        QString::fromUtf8("ORVANE更新信息"),
        QString::fromUtf8("目前版本︰"),
        QString::fromUtf8("最新版本︰"),
        QString::fromUtf8("<font size=+1><b>设置面板的最新版本已经发布。</b></font><br>"),
        QString::fromUtf8("<font size=+1><b>本机固件的最新版本已经发布。</b></font><br>"),
        QString::fromUtf8("ORVANE最新信息"),
        QString::fromUtf8("不能下载更新文件。<br>请多等一会儿再次尝试。<br>                您也可以从ORVANE官网上下载。<br>"),
        QString::fromUtf8("<b>下载中</b>"),
    },
};

// Maps a language to an index that is always valid for trans: each path returns a named row from 0
// to 6, and kRowCount is never returned, so callers need no range check. For example,
// QLocale::German gives 3, the fourth block of the table. A further language needs an enum value
// before kRowCount, a block at the same position in the table and a case here; without the case
// its row is never chosen and its users get English.
int translationRow(QLocale::Language language)
{
    // The cases need not follow the row order, because each one returns its row by name.
    switch (language) {
    // QLocale::Chinese covers both the simplified and the traditional script, so systems set to
    // either get the same row, which is written in simplified characters.
    case QLocale::Chinese:
        return kRowChinese;
    case QLocale::French:
        return kRowFrench;
    case QLocale::German:
        return kRowGerman;
    case QLocale::Italian:
        return kRowItalian;
    case QLocale::Japanese:
        return kRowJapanese;
    case QLocale::Spanish:
        return kRowSpanish;
    // English has no case of its own and arrives here together with every language the table
    // lacks: Portuguese, for instance, gives row 0. QLocale::C and QLocale::AnyLanguage end here
    // too.
    default:
        return kRowEnglish;
    }
}

// Returns rich text, so the result has to be joined to text that is displayed as rich text; a
// plain text label would show the tag itself. An empty address is not rejected and gives an anchor
// with no target and nothing visible to click.
QString siteLink(const QString &address)
{
    // Escaping comes before insertion, since afterwards the anchor's own brackets and quotes would
    // be escaped as well. It keeps a quote in the address from ending the href early and an
    // ampersand from being read as an entity: "?a=1&b=2" becomes "?a=1&amp;b=2", which the rich
    // text parser turns back into the original for both target and label.
    const QString escaped = address.toHtmlEscaped();
    // A single arg call fills both places, because it replaces every occurrence of the
    // lowest-numbered marker; a second arg would find no marker left. The inserted text is not
    // scanned again within the call, so percent sequences in an address, such as %20, come through
    // unchanged.
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}
