// Texts of the update windows in seven languages. The update checker does not
// use Qt's translation catalogues; one row of this table is chosen from the
// system language and every title, button and message comes from it.
#pragma once

#include <QLocale>
#include <QString>

struct Translation {
    QString ok;
    QString cancel;
    QString updateNow;
    QString updateLater;
    QString doNotShow;
    QString updateInfoTitle;
    QString currentVersionLabel;
    QString latestVersionLabel;
    QString softwareReleasedText;
    QString firmwareReleasedText;
    QString latestInfoTitle;
    QString downloadErrorText; // rich text; the maker's site link is appended
    QString downloadingText;   // rich text
};

// Rows of trans.
enum TranslationRow {
    kRowEnglish = 0,
    kRowFrench = 1,
    kRowSpanish = 2,
    kRowGerman = 3,
    kRowItalian = 4,
    kRowJapanese = 5,
    kRowChinese = 6,
    kRowCount = 7,
};

extern const Translation trans[kRowCount];

// The row for a system language; only the language counts, not the country.
int translationRow(QLocale::Language language);

// The anchor that ends every download error text: target and visible text
// are both the site address.
QString siteLink(const QString &address);
