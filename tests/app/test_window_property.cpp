// The whole window held to one rule: whatever the user did, reloading the
// stored state from the settings file changes nothing at the unit. A seeded
// random run clicks, drags and double-clicks the real widgets, saves and
// loads scenes through the menus and now and then unplugs and re-plugs the
// simulated unit (sometimes with the disconnect warning still open) or
// loads a scene it has just saved. Across each such reload the unit's mixer,
// the settings file and what the window shows must stay as they were.
//
// On a failure the run prints its seed and its actions, then shrinks the
// list: each shorter candidate runs in a fresh process (this binary again,
// case "replay", one window per process) with its own settings folder and
// unit, and the shortest list that still fails is printed. To run a list
// by hand, from the build folder:
//   cd tests/app
//   export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d)
//   export WINPROP_ACTIONS='click:pB_EQ3 replug'
//   LD_PRELOAD=libumockdev-preload.so.0 ./test_window_property replay
// WINPROP_NO_SHRINK=1 skips the shrinking, WINPROP_SHRINK_SECONDS bounds it,
// WINPROP_LOG=FILE writes the unit's control messages to FILE, WINPROP_SEED
// and WINPROP_LENGTH run one more seed (case reloadChangesNothing:explore).

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdint>

#include "test_window_fixture.h"
#include "testtiming.h"

using namespace wintest;

// The unit must exist before the store in the app library starts looking
// for it; this object is initialised before the library's.
static unitsim::Testbed testbed(1);

namespace {

const char kActionsVar[] = "WINPROP_ACTIONS";
const char kResultVar[] = "WINPROP_RESULT";
const char kNoShrinkVar[] = "WINPROP_NO_SHRINK";
const char kShrinkSecondsVar[] = "WINPROP_SHRINK_SECONDS";
const char kSeedVar[] = "WINPROP_SEED";
const char kLengthVar[] = "WINPROP_LENGTH";
const char kLogVar[] = "WINPROP_LOG";

const int kActionsPerRun = 40;
// The shrinking and the run that found the failure stay within Qt Test's
// five minutes per test function.
const int kDefaultShrinkSeconds = 200;
const int kParallelAttempts = 4;

// Portable and fixed: a seed gives the same run on every machine.
class Rng
{
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    uint64_t state;
};

QString pairSuffix(int k)
{
    return QString::number(2 * k + 1) + "_" + QString::number(2 * k + 2);
}

QString value(int v)
{
    return v == unitsim::kUnset ? QStringLiteral("unset") : QString::number(v);
}

void compareField(QStringList &out, const QString &what, int before, int after)
{
    if (before != after)
        out << QStringLiteral("%1: %2 before the reload, %3 after").arg(what, value(before), value(after));
}

// What the unit does with its mixer. A band's gain, frequency and Q and the
// compressor's settings act only while that band or compressor is on, and
// knob changes are sent only then, so they count only while on. Solo flags
// are left out: a reload restores the solo buttons on screen only and never
// sends them; the software solo works through the mutes, which count.
QStringList mixerDifferences(const unitsim::MixerState &a, const unitsim::MixerState &b)
{
    QStringList out;
    for (int n = 1; n <= 16; ++n) {
        const unitsim::Channel &x = a.input(n);
        const unitsim::Channel &y = b.input(n);
        const QString in = QStringLiteral("input %1 ").arg(n);
        compareField(out, in + "fader", x.fader, y.fader);
        compareField(out, in + "pan", x.pan, y.pan);
        compareField(out, in + "mute", x.mute, y.mute);
        compareField(out, in + "phase", x.phase, y.phase);
        for (int band = 0; band < 4; ++band) {
            const QString eq = in + QStringLiteral("EQ band %1 ").arg(band + 1);
            compareField(out, eq + "on", x.eq[band].on, y.eq[band].on);
            if (x.eq[band].on == 1 && y.eq[band].on == 1) {
                compareField(out, eq + "gain", x.eq[band].gain, y.eq[band].gain);
                compareField(out, eq + "frequency", x.eq[band].freq, y.eq[band].freq);
                compareField(out, eq + "Q", x.eq[band].q, y.eq[band].q);
            }
        }
        const QString comp = in + "compressor ";
        compareField(out, comp + "on", x.comp.on, y.comp.on);
        if (x.comp.on == 1 && y.comp.on == 1) {
            compareField(out, comp + "threshold", x.comp.threshold, y.comp.threshold);
            compareField(out, comp + "ratio", x.comp.ratio, y.comp.ratio);
            compareField(out, comp + "attack", x.comp.attack, y.comp.attack);
            compareField(out, comp + "release", x.comp.release, y.comp.release);
            compareField(out, comp + "gain", x.comp.gain, y.comp.gain);
            compareField(out, comp + "link", x.comp.link, y.comp.link);
        }
    }
    for (int side = 0; side < 2; ++side) {
        const QString bus = side ? QStringLiteral("stereo bus right ") : QStringLiteral("stereo bus left ");
        compareField(out, bus + "fader", a.bus[side].fader, b.bus[side].fader);
        compareField(out, bus + "mute", a.bus[side].mute, b.bus[side].mute);
    }
    for (int n = 1; n <= 8; ++n) {
        const QString out_ = QStringLiteral("line output %1 source ").arg(n);
        compareField(out, out_ + "group", a.lineOut[n - 1].group, b.lineOut[n - 1].group);
        compareField(out, out_ + "number", a.lineOut[n - 1].number, b.lineOut[n - 1].number);
    }
    compareField(out, "computer out to stereo bus", a.sendStereoBus, b.sendStereoBus);
    compareField(out, "true bypass", a.trueBypass, b.trueBypass);
    for (const QString &r : b.rejected)
        out << "the unit rejected: " + r;
    return out;
}

// Every key of the settings file with its text.
QMap<QString, QString> settingsKeys()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
    s.setIniCodec("UTF-8");
    QMap<QString, QString> keys;
    for (const QString &k : s.allKeys())
        keys.insert(k, s.value(k).toString());
    return keys;
}

QStringList settingsDifferences(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    QStringList out;
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    keys.sort();
    for (const QString &k : keys) {
        if (a.value(k, "(none)") != b.value(k, "(none)")) {
            out << QStringLiteral("settings %1: \"%2\" before the reload, \"%3\" after")
                       .arg(k, a.value(k, "(none)"), b.value(k, "(none)"));
        }
    }
    return out;
}

// What the window shows of the mixer on the strips the user can see, one
// "widget=state" line each. A reload puts every one of them back from the
// settings file, so a line that changes across it was shown without being
// stored.
QMap<QString, QString> windowState(MainWindow &w)
{
    QMap<QString, QString> out;
    auto button = [&](const QString &name) {
        if (auto *b = w.findChild<QAbstractButton *>(name))
            out.insert(name, b->isChecked() ? "checked" : "unchecked");
    };
    auto label = [&](const QString &name) {
        if (auto *l = w.findChild<QLabel *>(name))
            out.insert(name, l->text());
    };
    auto place = [&](const QString &name) {
        if (auto *x = w.findChild<QWidget *>(name))
            out.insert(name + "@", QStringLiteral("%1,%2").arg(x->x()).arg(x->y()));
    };
    for (int k = 0; k < 8; ++k) {
        const QString s = pairSuffix(k);
        const bool linked = w.findChild<QStackedWidget *>("sW_channel" + s)->currentIndex() == 1;
        out.insert("sW_channel" + s, linked ? "linked" : "mono");
        if (linked) {
            for (const QString &b : {"pB_Phase" + s + "_L", "pB_Phase" + s + "_R", "pB_EQ" + s,
                                     "pB_Comp" + s, "pB_Solo" + s, "pB_Mute" + s})
                button(b);
            place("label_faderKnob" + s);
            label("label_faderDisplay" + s);
            for (const char *side : {"_L", "_R"}) {
                place("label_panKnob" + s + side);
                label("label_panDisplay" + s + side);
            }
            continue;
        }
        for (int ch : {2 * k + 1, 2 * k + 2}) {
            const QString n = QString::number(ch);
            for (const char *b : {"pB_Phase", "pB_EQ", "pB_Comp", "pB_Solo", "pB_Mute"})
                button(b + n);
            place("label_faderKnob" + n);
            label("label_faderDisplay" + n);
            place("label_panKnob" + n);
            label("label_panDisplay" + n);
        }
    }
    button("pB_masterMute");
    place("label_masterFaderKnob");
    label("label_masterFaderDisplay");
    for (int n = 1; n <= 8; ++n) {
        const QString name = "cB_LineOut" + QString::number(n);
        out.insert(name, QString::number(w.findChild<QComboBox *>(name)->currentIndex()));
    }
    button("cB_ToStereoBus");
    button("rB_MixerTrueBypass_on");
    button("rB_MixerTrueBypass_off");
    return out;
}

QStringList windowDifferences(const QMap<QString, QString> &a, const QMap<QString, QString> &b)
{
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (b.value(it.key()) != it.value()) {
            out << QStringLiteral("window %1: \"%2\" before the reload, \"%3\" after")
                       .arg(it.key(), it.value(), b.value(it.key()));
        }
    }
    return out;
}

// Drives one window with actions written as short words:
//   click:NAME         a mouse click on a button, check box or radio button
//   drag:NAME:DX:DY    press, four moves and release on a knob
//   dbl:NAME           a double-click on a knob
//   combo:NAME:INDEX   a line output's combo box set to an item
//   menu:NAME          a menu entry (scene save and load, Initialize)
//   replug             unplug, answer the warning, plug in; the unit's
//                      mixer is compared across the reload
//   replug:held        the same, plugged in while the warning is open; the
//                      reload must come before OK is pressed
//   rescene            save the settings as scene 10 and load it again at
//                      once, a reload from the same file through the menus;
//                      the unit's mixer is compared across it
// Widgets on another page are reached through the page buttons first.
class Runner
{
public:
    // After the start-up reloads have reached the unit.
    explicit Runner(MainWindow &window) : w(window), switches(messagesWith(kTagStereoBus)) {}

    // Empty on success, else what went wrong; *mismatch gets the broken
    // rule, if a re-plug found one.
    QString perform(const QString &action, QStringList *mismatch);
    QString generate(Rng &rng) const;
    // Pairs that most generated actions address.
    QVector<int> focus;

private:
    QString replug(bool held, QStringList *mismatch);
    QString rescene(QStringList *mismatch);
    bool drain();
    void showPageOf(QWidget *x);
    bool usable(const QString &name) const;
    QStringList usableOf(const QStringList &names) const;

    MainWindow &w;
    int warnings = 0;
    // Set while a re-plug is to happen with the disconnect warning open:
    // the answer to the warning then plugs the unit in, waits for the
    // reload and only then presses OK. (Done from the answer, as the
    // warning may run its own event loop under the caller's wait.)
    bool holdWarning = false;
    int reloadsBefore = 0;
    bool reloadedWhileOpen = false;
    // Every other generated re-plug, the first included, keeps the warning
    // open; counting draws nothing from the seed, so a seed's actions stay
    // as they were.
    mutable int replugs = 0;
    // Stereo-bus switch messages the window has been made to send so far:
    // every reload sends one, and so does every click on its check box.
    // The drain's own switches are told from these by their number.
    int switches;
    ModalWatcher watcher{[this](QWidget *x) {
        auto *box = qobject_cast<QMessageBox *>(x);
        if (!box)
            return false;
        if (box->windowTitle() == kWarningTitle) {
            ++warnings;
            if (holdWarning) {
                holdWarning = false;
                unit().plug();
                reloadedWhileOpen = testtime::waitFor(
                    [this] { return reloadsReceived() > reloadsBefore; }, 15000)
                    && box->isVisible();
            }
        }
        // Every box is answered as a user who goes on would: the missing
        // scene, the Initialize confirmation and the disconnect warning.
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
        return true;
    }};
};

void Runner::showPageOf(QWidget *x)
{
    QStackedWidget *pages = w.ui->stackedWidget;
    QWidget *page = x;
    while (page && page->parentWidget() != pages)
        page = page->parentWidget();
    if (!page || page == pages->currentWidget())
        return;
    const QString button = "pB_To" + page->objectName() + "From" + pages->currentWidget()->objectName();
    if (QPushButton *b = w.findChild<QPushButton *>(button))
        QTest::mouseClick(b, Qt::LeftButton);
}

bool Runner::usable(const QString &name) const
{
    QWidget *x = w.findChild<QWidget *>(name);
    if (!x || !x->isEnabled())
        return false;
    QWidget *page = x;
    while (page && page->parentWidget() != w.ui->stackedWidget)
        page = page->parentWidget();
    return page && x->isVisibleTo(page);
}

QStringList Runner::usableOf(const QStringList &names) const
{
    QStringList out;
    for (const QString &n : names) {
        if (usable(n))
            out << n;
    }
    return out;
}

QString Runner::generate(Rng &rng) const
{
    // Most actions go to the first pair the run focuses on and many of the
    // rest to its second, so that they meet on the same strips; a few may
    // go anywhere.
    QVector<int> pairs = {0, 1, 2, 3, 4, 5, 6, 7};
    const int spread = rng.below(10);
    if (!focus.isEmpty() && spread < 6)
        pairs = {focus.first()};
    else if (!focus.isEmpty() && spread < 9)
        pairs = focus;
    QVector<int> channels;
    for (int k : pairs)
        channels << 2 * k + 1 << 2 * k + 2;

    QStringList select, link, solo, mute, phase, eqs, comps, faders, pans;
    for (int ch : channels) {
        const QString n = QString::number(ch);
        select << "pB_Analog" + n;
        solo << "pB_Solo" + n;
        mute << "pB_Mute" + n;
        phase << "pB_Phase" + n;
        eqs << "pB_EQ" + n;
        comps << "pB_Comp" + n;
        faders << "label_faderKnob" + n;
        pans << "label_panKnob" + n;
    }
    for (int k : pairs) {
        const QString s = pairSuffix(k);
        select << "pB_Analog" + s;
        link << "pB_LinkOn" + s << "pB_LinkOff" + s;
        solo << "pB_Solo" + s;
        mute << "pB_Mute" + s;
        phase << "pB_Phase" + s + "_L" << "pB_Phase" + s + "_R";
        eqs << "pB_EQ" + s;
        comps << "pB_Comp" + s;
        faders << "label_faderKnob" + s;
        pans << "label_panKnob" + s + "_L" << "label_panKnob" + s + "_R";
    }
    mute << "pB_masterMute";
    faders << "label_masterFaderKnob";
    const QStringList knobs = {
        "label_ThresholdKnob", "label_RatioKnob", "label_GainKnob", "label_AttackKnob",
        "label_ReleaseKnob", "label_HighGainKnob", "label_HighMidGainKnob",
        "label_LowMidGainKnob", "label_LowGainKnob", "label_HighFreqKnob",
        "label_HighMidFreqKnob", "label_LowMidFreqKnob", "label_LowFreqKnob",
        "label_HighMidQKnob", "label_LowMidQKnob",
    };
    const bool selected = ChannelControl::selectedCh != QLatin1String("none");
    const QStringList gainKnobs = {"label_HighGainKnob", "label_HighMidGainKnob",
                                   "label_LowMidGainKnob", "label_LowGainKnob"};

    auto pick = [&rng](const QStringList &l) { return l.at(rng.below(l.size())); };
    auto clickOne = [&](const QStringList &names) -> QString {
        const QStringList u = usableOf(names);
        return u.isEmpty() ? QString() : "click:" + pick(u);
    };

    // Knob settings reach the unit only while the EQ or compressor is on,
    // and only then does the comparison look at them: mostly switch on.
    auto switchOn = [&](const QStringList &names) -> QString {
        const QStringList u = usableOf(names);
        QStringList off;
        for (const QString &n : u) {
            if (!w.findChild<QAbstractButton *>(n)->isChecked())
                off << n;
        }
        if (!off.isEmpty() && rng.below(4) != 0)
            return "click:" + pick(off);
        return u.isEmpty() ? QString() : "click:" + pick(u);
    };

    // Weighted kinds; a kind with nothing usable now falls through to the
    // next draw.
    struct Kind {
        int weight;
        std::function<QString()> make;
    };
    const std::vector<Kind> kinds = {
        {12, [&] { return clickOne(select); }},
        {10, [&] { return clickOne(link); }},
        {7, [&] { return clickOne(solo); }},
        {7, [&] { return clickOne(mute); }},
        {3, [&] { return clickOne(phase); }},
        {9, [&] { return switchOn(eqs); }},
        {4, [&] { return switchOn(comps); }},
        {10, [&]() -> QString {
             if (!selected && rng.below(4) != 0)
                 return QString();
             return clickOne({"pB_LowCutFilter"});
         }},
        {6, [&]() -> QString {
             const QStringList u = usableOf(faders);
             if (u.isEmpty())
                 return QString();
             if (rng.below(4) == 0)
                 return "dbl:" + pick(u);
             return QStringLiteral("drag:%1:0:%2").arg(pick(u)).arg(rng.range(-50, 50));
         }},
        {3, [&]() -> QString {
             const QStringList u = usableOf(pans);
             if (u.isEmpty())
                 return QString();
             if (rng.below(4) == 0)
                 return "dbl:" + pick(u);
             return QStringLiteral("drag:%1:%2:0").arg(pick(u)).arg(rng.range(-25, 25));
         }},
        {12, [&]() -> QString {
             // Without a selection the knobs do nothing; try that now and then.
             if (!selected && rng.below(4) != 0)
                 return QString();
             if (rng.below(5) == 0)
                 return "dbl:" + pick(gainKnobs);
             return QStringLiteral("drag:%1:0:%2").arg(pick(knobs)).arg(rng.range(-40, 40));
         }},
        {9, [&] {
             return QStringLiteral("menu:action%1_%2")
                 .arg(rng.below(2) ? "Save" : "Load")
                 .arg(rng.range(1, 3));
         }},
        {2, [&] { return clickOne({"rB_MixerTrueBypass_on", "rB_MixerTrueBypass_off"}); }},
        {2, [&]() -> QString {
             if (rng.below(3) == 0)
                 return "click:cB_ToStereoBus";
             return QStringLiteral("combo:cB_LineOut%1:%2").arg(rng.range(1, 8)).arg(rng.range(0, 9));
         }},
        {1, [&] { return QStringLiteral("menu:actionSettings_Reset"); }},
        {3, [&] { return QString(replugs++ % 2 ? "replug" : "replug:held"); }},
        {3, [&] { return QStringLiteral("rescene"); }},
    };
    int total = 0;
    for (const Kind &k : kinds)
        total += k.weight;
    for (;;) {
        int r = rng.below(total);
        for (const Kind &k : kinds) {
            if (r < k.weight) {
                const QString a = k.make();
                if (!a.isEmpty())
                    return a;
                break;
            }
            r -= k.weight;
        }
    }
}

QString Runner::perform(const QString &action, QStringList *mismatch)
{
    const QStringList p = action.split(':');
    const QString verb = p.value(0);
    if (verb == "replug")
        return replug(p.value(1) == "held", mismatch);
    if (verb == "rescene")
        return rescene(mismatch);
    if (verb == "menu") {
        QAction *a = w.findChild<QAction *>(p.value(1));
        if (!a)
            return "no menu entry " + p.value(1);
        const QString name = p.value(1);
        // A scene that exists is loaded and reloaded; Initialize is
        // confirmed with OK and reloads.
        const bool reloads = name == "actionSettings_Reset"
            || (name.startsWith("actionLoad_")
                && QFileInfo::exists(QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR,
                                               "Mox-Tessor_sm" + name.mid(11)).fileName()));
        a->trigger();
        if (reloads)
            ++switches;
        return QString();
    }
    QWidget *x = w.findChild<QWidget *>(p.value(1));
    if (!x)
        return "no widget " + p.value(1);
    showPageOf(x);
    // A widget on a hidden page of its pair cannot be reached: a shorter
    // list may leave the pair in the other state.
    if (!x->isVisible())
        return QString();
    if (verb == "click") {
        const bool wasChecked = w.ui->cB_ToStereoBus->isChecked();
        QTest::mouseClick(x, Qt::LeftButton);
        if (x == w.ui->cB_ToStereoBus && w.ui->cB_ToStereoBus->isChecked() != wasChecked)
            ++switches;
    } else if (verb == "drag" && p.size() == 4) {
        drag(x, p[2].toInt(), p[3].toInt());
    } else if (verb == "dbl") {
        doubleClick(x);
    } else if (verb == "combo" && p.size() == 3) {
        auto *combo = qobject_cast<QComboBox *>(x);
        if (!combo)
            return p.value(1) + " is no combo box";
        combo->setCurrentIndex(p[2].toInt());
    } else {
        return "unknown action " + action;
    }
    QCoreApplication::processEvents();
    return QString();
}

// Waits until every request the window handed to the device proxy has
// reached the unit. The stereo-bus switch is sent every time and never held
// back, and the worker carries requests out in order: once the unit has
// this one, everything sent before has arrived and its result is on its way
// back. Switches the window sent shortly before may still be on their way,
// so the unit must have received as many as were sent, this one included.
// Taking the results in lets held-back requests leave, so rounds go on
// until two in a row bring the unit no further command.
bool Runner::drain()
{
    const bool toBus = dm.getComputerOutToStereoBus();
    int last = -1;
    int quiet = 0;
    for (int round = 0; round < 2000; ++round) {
        ++switches;
        dm.notifyComputerOutToStereoBus(toBus);
        if (!testtime::waitFor([&] { return messagesWith(kTagStereoBus) >= switches; }, 10000))
            return false;
        // More than were sent: the count above is wrong and so is the wait.
        if (messagesWith(kTagStereoBus) > switches)
            return false;
        QCoreApplication::processEvents();
        const int now = parameterCommands();
        quiet = now == last ? quiet + 1 : 0;
        if (quiet >= 2)
            return true;
        last = now;
    }
    return false;
}

QString Runner::replug(bool held, QStringList *mismatch)
{
    if (!drain())
        return "requests did not reach the unit before the re-plug";
    const unitsim::MixerState before = unit().mixer();
    const QMap<QString, QString> fileBefore = settingsKeys();
    const QMap<QString, QString> shownBefore = windowState(w);
    const int reloads = reloadsReceived();
    const int warned = warnings;

    reloadsBefore = reloads;
    holdWarning = held;
    unit().unplug();
    if (!testtime::waitFor([&] { return warnings > warned; }, 30000))
        return "no disconnect warning after the unplug";
    holdWarning = false;
    if (held && !reloadedWhileOpen)
        return "no reload while the disconnect warning was open";
    unit().plug();
    if (!testtime::waitFor([&] { return reloadsReceived() > reloads; }, 15000))
        return "no reload after the re-plug";
    ++switches;
    if (!drain())
        return "the reload did not reach the unit";
    if (reloadsReceived() != reloads + 1)
        return QStringLiteral("%1 reloads after one re-plug").arg(reloadsReceived() - reloads);

    *mismatch = mixerDifferences(before, unit().mixer())
        + settingsDifferences(fileBefore, settingsKeys())
        + windowDifferences(shownBefore, windowState(w));
    return QString();
}

QString Runner::rescene(QStringList *mismatch)
{
    QAction *save = w.findChild<QAction *>("actionSave_10");
    QAction *load = w.findChild<QAction *>("actionLoad_10");
    if (!save || !load)
        return "no menu entries for scene 10";
    if (!drain())
        return "requests did not reach the unit before the scene reload";
    const unitsim::MixerState before = unit().mixer();
    const QMap<QString, QString> fileBefore = settingsKeys();
    const QMap<QString, QString> shownBefore = windowState(w);
    const int reloads = reloadsReceived();
    save->trigger();
    load->trigger();
    ++switches;
    if (!testtime::waitFor([&] { return reloadsReceived() > reloads; }, 15000))
        return "the scene load sent no reload";
    if (!drain())
        return "the scene reload did not reach the unit";
    *mismatch = mixerDifferences(before, unit().mixer())
        + settingsDifferences(fileBefore, settingsKeys())
        + windowDifferences(shownBefore, windowState(w));
    return QString();
}

// Runs the actions on a new window; a list that does not end in a re-plug
// gets one. Returns the broken rule, or empty; *error tells a run that
// could not be carried out.
QStringList runActions(MainWindow &w, QStringList actions, QString *error)
{
    if (actions.isEmpty() || !actions.last().startsWith("replug"))
        actions << "replug";
    Runner runner(w);
    for (const QString &a : actions) {
        QStringList mismatch;
        *error = runner.perform(a, &mismatch);
        if (!error->isEmpty())
            return {};
        if (!mismatch.isEmpty())
            return mismatch;
    }
    return {};
}

// One shrinking candidate, run in a process of its own.
struct Attempt {
    QStringList actions;
    QString folder;
    std::unique_ptr<QProcess> process;
};

enum class Outcome { Pass, Mismatch, Error };

Outcome outcomeOf(Attempt &a, QString *mismatch)
{
    if (!a.process->waitForFinished(testtime::allowed(180000))) {
        a.process->kill();
        a.process->waitForFinished();
        return Outcome::Error;
    }
    QFile f(a.folder + "/result");
    if (!f.open(QIODevice::ReadOnly))
        return Outcome::Error;
    const QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith("mismatch\n")) {
        *mismatch = text.mid(9);
        return Outcome::Mismatch;
    }
    return text.startsWith("pass") ? Outcome::Pass : Outcome::Error;
}

void startAttempt(Attempt &a, const QString &folder)
{
    a.folder = folder;
    QDir().mkpath(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", folder + "/config");
    env.insert("HOME", folder + "/config");
    env.insert(kActionsVar, a.actions.join(' '));
    env.insert(kResultVar, folder + "/result");
    // The child builds its own testbed.
    env.remove("UMOCKDEV_DIR");
    a.process = std::make_unique<QProcess>();
    a.process->setProcessEnvironment(env);
    a.process->setStandardOutputFile(folder + "/output");
    a.process->setStandardErrorFile(folder + "/output", QIODevice::Append);
    a.process->start(QCoreApplication::applicationFilePath(), {"replay"});
}

// Index of the first candidate that still breaks the rule, -1 if none or
// when the time is up.
int firstFailing(const QList<QStringList> &candidates, const QString &work, int *attempts,
                 const QElapsedTimer &clock, qint64 deadlineMs, QString *mismatch)
{
    for (int from = 0; from < candidates.size(); from += kParallelAttempts) {
        if (clock.elapsed() > deadlineMs)
            return -1;
        std::vector<Attempt> batch;
        for (int i = from; i < qMin(from + kParallelAttempts, candidates.size()); ++i) {
            batch.emplace_back();
            batch.back().actions = candidates[i];
            startAttempt(batch.back(), QStringLiteral("%1/attempt%2").arg(work).arg(++*attempts));
        }
        int found = -1;
        for (size_t i = 0; i < batch.size(); ++i) {
            QString m;
            if (outcomeOf(batch[i], &m) == Outcome::Mismatch && found < 0) {
                found = from + int(i);
                *mismatch = m;
            }
        }
        if (found >= 0)
            return found;
    }
    return -1;
}

// The pairs (0..7) of the inputs a mismatch names.
QSet<int> pairsNamed(const QString &mismatch)
{
    QSet<int> pairs;
    const QRegularExpression input(QStringLiteral("input (\\d+) "));
    auto it = input.globalMatch(mismatch);
    while (it.hasNext())
        pairs.insert((it.next().captured(1).toInt() - 1) / 2);
    return pairs;
}

// The actions that may matter to those pairs: menu entries, re-plugs,
// widgets without a channel (editor, master, switches) and the widgets of
// those pairs.
QStringList touching(const QStringList &actions, const QSet<int> &pairs)
{
    const QRegularExpression channel(QStringLiteral("[A-Za-z](\\d+)(_\\d+)?(_[LR])?$"));
    QStringList out;
    for (const QString &a : actions) {
        const QStringList p = a.split(':');
        const QRegularExpressionMatch m = channel.match(p.value(1));
        if (p[0] == "menu" || p[0] == "replug" || p[0] == "rescene" || !m.hasMatch()
            || pairs.contains((m.captured(1).toInt() - 1) / 2))
            out << a;
    }
    return out;
}

// Removes chunks of the list, halving them down to single actions, as long
// as a shorter list still breaks the rule and time is left. The first round
// also tries the list without its re-plugs and without the actions on other
// strips than the ones the mismatch names.
QStringList shrink(QStringList actions, QString *mismatch, int *attempts, bool *reproduced)
{
    if (!actions.isEmpty() && actions.last().startsWith("replug"))
        actions.removeLast();
    QTemporaryDir work;
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = 1000LL * (qEnvironmentVariableIsSet(kShrinkSecondsVar)
        ? qEnvironmentVariableIntValue(kShrinkSecondsVar) : kDefaultShrinkSeconds);

    QList<QStringList> hints;
    QStringList noReplug;
    for (const QString &a : actions) {
        if (!a.startsWith("replug"))
            noReplug << a;
    }
    const QStringList related = touching(noReplug, pairsNamed(*mismatch));
    for (const QStringList &h : {related, noReplug}) {
        if (h.size() < actions.size() && !hints.contains(h))
            hints << h;
    }
    hints.prepend(actions);
    const int first = firstFailing(hints, work.path(), attempts, clock, deadline, mismatch);
    *reproduced = first >= 0;
    if (!*reproduced)
        return actions;
    actions = hints[first];

    int parts = 2;
    while (!actions.isEmpty() && clock.elapsed() < deadline) {
        qInfo("shrinking: %d actions after %d runs: %s", int(actions.size()), *attempts,
              qPrintable(actions.join(' ')));
        parts = qMin(parts, int(actions.size()));
        const int chunk = (actions.size() + parts - 1) / parts;
        QList<QStringList> candidates;
        for (int start = 0; start < actions.size(); start += chunk)
            candidates << actions.mid(0, start) + actions.mid(start + chunk);
        QString m;
        const int i = firstFailing(candidates, work.path(), attempts, clock, deadline, &m);
        if (i >= 0) {
            actions = candidates[i];
            *mismatch = m;
            parts = qMax(parts - 1, 2);
            continue;
        }
        if (parts >= actions.size())
            break;
        parts = qMin(int(actions.size()), parts * 2);
    }
    return actions;
}

void writeResult(const QString &text)
{
    QFile f(qEnvironmentVariable(kResultVar));
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

} // namespace

class TestWindowProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(resources);
        QVERIFY(unitsim::inMockEnvironment());
        QVERIFY(freshSettings());
        // Every control message the unit receives, for looking into a failure.
        if (qEnvironmentVariableIsSet(kLogVar))
            QVERIFY(testbed.setLogFile(qEnvironmentVariable(kLogVar)));
    }

    void reloadChangesNothing_data()
    {
        QTest::addColumn<int>("seed");
        // Each of these runs ends with a pair's even channel whose low cut the
        // unit holds and the file does not, when unlinking does not hand the
        // channel the pair's low cut before sending its EQ.
        for (int seed : {2, 67, 76})
            QTest::newRow(qPrintable("seed" + QString::number(seed))) << seed;
        // Further seeds by hand, beyond the fixed ones.
        if (qEnvironmentVariableIsSet(kSeedVar))
            QTest::newRow("explore") << qEnvironmentVariableIntValue(kSeedVar);
    }

    void reloadChangesNothing()
    {
        QFETCH(int, seed);
        START_WINDOW(w);
        Rng rng{uint64_t(seed)};
        Runner runner(w);
        const int first = rng.below(8);
        runner.focus = {first, (first + 1 + rng.below(7)) % 8};
        const int length = qEnvironmentVariableIsSet(kLengthVar)
            ? qEnvironmentVariableIntValue(kLengthVar) : kActionsPerRun;
        QStringList done;
        for (int i = 0; i < length; ++i) {
            const QString a = i == length - 1 ? QStringLiteral("replug") : runner.generate(rng);
            done << a;
            QStringList mismatch;
            const QString error = runner.perform(a, &mismatch);
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("seed %1, action %2 (%3): %4")
                                                    .arg(seed).arg(i + 1).arg(a, error)));
            if (mismatch.isEmpty())
                continue;

            QString report = QStringLiteral("seed %1: the reload changed the unit after %2 actions:\n  %3\n%4")
                                 .arg(seed).arg(done.size()).arg(done.join(' '), mismatch.join('\n'));
            if (!qEnvironmentVariableIsSet(kNoShrinkVar)) {
                int attempts = 0;
                bool reproduced = false;
                QString shortMismatch;
                const QStringList shortest = shrink(done, &shortMismatch, &attempts, &reproduced);
                if (reproduced) {
                    report += QStringLiteral("\nshortest list found (%1 actions, %2 runs):\n  %3\n%4")
                                  .arg(shortest.size()).arg(attempts)
                                  .arg(shortest.join(' '), shortMismatch.trimmed());
                } else {
                    report += "\nthe list did not fail again in a fresh process";
                }
            }
            QFAIL(qPrintable(report));
        }
        qInfo("seed %d: %s", seed, qPrintable(done.join(' ')));
    }

    // One list from the environment, for the shrinking and by hand.
    void replay()
    {
        const QString list = qEnvironmentVariable(kActionsVar);
        if (list.isEmpty())
            QSKIP("WINPROP_ACTIONS is not set");
        START_WINDOW(w);
        QString error;
        const QStringList mismatch = runActions(w, list.split(' ', Qt::SkipEmptyParts), &error);
        if (!error.isEmpty()) {
            writeResult("error\n" + error);
            QFAIL(qPrintable(error));
        }
        if (!mismatch.isEmpty()) {
            writeResult("mismatch\n" + mismatch.join('\n'));
            QFAIL(qPrintable(mismatch.join('\n')));
        }
        writeResult("pass\n");
    }
};

QTEST_MAIN(TestWindowProperty)
#include "test_window_property.moc"
