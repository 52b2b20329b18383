// A settings file with every key of the key table present, as a panel that
// has been used for a while leaves it: the worst case for every access.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace storetest {

// Builds the text of a settings file from a single ordered table of groups and keys, and picks one
// group back out of such a text. The key list here is appended to each track and track pair group
// of the table. Counting and text generation both walk that table, so a key added there changes
// the full count and the generated text together. Nothing is cached or shared: each call rebuilds
// its lists, and no call depends on an earlier one.
inline QStringList knobKeys()
{
    return {"CompThresholdPos",  "CompThresholdText",  "CompRatioPos",       "CompRatioText",
            "CompGainPos",       "CompGainText",       "CompAttackPos",      "CompAttackText",
            "CompReleasePos",    "CompReleaseText",    "EqHighGainPos",      "EqHighGainValue",
            "EqHighMidGainPos",  "EqHighMidGainValue", "EqLowMidGainPos",    "EqLowMidGainValue",
            "EqLowGainPos",      "EqLowGainValue",     "EqHighFreqPos",      "EqHighFreqText",
            "EqHighMidFreqPos",  "EqHighMidFreqText",  "EqLowMidFreqPos",    "EqLowMidFreqText",
            "EqLowFreqPos",      "EqLowFreqText",      "EqHighMidQFreqPos",  "EqHighMidQFreqText",
            "EqLowMidQFreqPos",  "EqLowMidQFreqText"};
}

// Groups with their keys, in the order a panel writes them.
inline QList<QPair<QString, QStringList>> fullKeyTable()
{
    // The order matters: a shortened text takes its keys from the front, so moving a group changes
    // which keys a small file holds.
    QList<QPair<QString, QStringList>> table;
    table << qMakePair(QStringLiteral("Panel"), QStringList{"MainWindowPanel"});
    table << qMakePair(QStringLiteral("Interface"),
                       QStringList{"AudioPeformanceIndex", "DigitalOutputFormatIndex"});
    table << qMakePair(QStringLiteral("Misc"),
                       QStringList{"Information_Dialog", "MixerTrueBypass", "ComputerOutToStereoBus"});
    table << qMakePair(QStringLiteral("Update"), QStringList{"SoftDialog", "FirmDialog", "InfoDialog"});
    for (int n = 1; n <= 16; ++n)
        table << qMakePair(QStringLiteral("Track%1").arg(n),
                           QStringList{"Select", "Phase", "Eq", "Comp", "Solo", "Mute", "Fader_pos",
                                       "Fader_value", "Pan_pos", "Pan_value", "Name", "EqLowCutFilter"}
                               + knobKeys());
    // Odd n only, giving the eight pairs Track1_2 to Track15_16. Phase is kept per side in the _L
    // and _R groups, so a pair adds 39 + 1 + 1 = 41 keys.
    for (int n = 1; n <= 15; n += 2) {
        const QString pair = QStringLiteral("Track%1_%2").arg(n).arg(n + 1);
        table << qMakePair(pair, QStringList{"Select", "Eq", "Comp", "Solo", "Mute", "Link",
                                             "Fader_pos", "Fader_value", "EqLowCutFilter"}
                                     + knobKeys());
        table << qMakePair(pair + "_L", QStringList{"Phase"});
        table << qMakePair(pair + "_R", QStringList{"Phase"});
    }
    table << qMakePair(QStringLiteral("Master"), QStringList{"Mute", "Fader_pos", "Fader_value"});
    for (int n = 1; n <= 8; ++n)
        table << qMakePair(QStringLiteral("LineOut%1").arg(n), QStringList{"LineOutSettings"});
    return table;
}

// Sums to 1020: 9 before the tracks, 16 x 42 for tracks, 8 x 41 for pairs, 3 for Master and 8 for
// the line outs.
inline int fullKeyCount()
{
    int count = 0;
    for (const auto &group : fullKeyTable())
        count += group.second.size();
    return count;
}

// INI text holding the first `keys` keys of the table (all when negative),
// each with a plausible value of its kind.
inline QByteArray settingsText(int keys = -1)
{
    QByteArray text;
    int written = 0;
    for (const auto &group : fullKeyTable()) {
        // Checked before the header is written, so a limit that falls on a group's end leaves no
        // empty group behind; 0 gives an empty text. With 100, the first 9 keys and two tracks
        // make 93, and Track3 ends after Fader_pos.
        if (keys >= 0 && written >= keys)
            break;
        text += '[' + group.first.toUtf8() + "]\n";
        for (const QString &key : group.second) {
            if (keys >= 0 && written >= keys)
                break;
            // Kept by every key the chain below does not match, such as Pan_pos and the knob keys.
            // Information_Dialog must be matched by name before the "Dialog" suffix test, or it
            // would get the version-like text.
            QByteArray value = "64";
            if (key == "Select" || key == "Phase" || key == "Eq" || key == "Comp" || key == "Solo"
                || key == "Mute" || key == "Link" || key == "EqLowCutFilter"
                || key == "Information_Dialog" || key == "MixerTrueBypass"
                || key == "ComputerOutToStereoBus")
                value = "false";
            else if (key == "Fader_pos")
                value = "157";
            else if (key == "Fader_value")
                value = "-12";
            else if (key == "Pan_value")
                value = "C";
            else if (key == "Name")
                value = "Vocal";
            else if (key.endsWith("Dialog"))
                value = "2.10 0048";
            text += key.toUtf8() + '=' + value + '\n';
            ++written;
        }
        text += '\n';
    }
    return text;
}

// The lines of one [group] of an INI text.
inline QList<QByteArray> sectionLines(const QByteArray &text, const QByteArray &group)
{
    QList<QByteArray> lines;
    bool inside = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // The whole header is compared, so Track1 does not also collect Track10 or Track1_2.
            // Pass the group without brackets; an absent group yields an empty list.
            inside = line == '[' + group + ']';
            continue;
        }
        if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace storetest
