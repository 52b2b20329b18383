#include "mainwindow.h"

#include <QMessageBox>
#include <QPointer>

#include "datamanager.h"
#include "defines.h"
#include "ui_mainwindow.h"
#include "updatesoftware.h"

namespace {

// True while the last presence poll found the unit; a change to true
// reloads and re-sends the stored state, a change to false warns once.
bool settingReload = false;

const int kMeterRecords = 35;
const int kGrRecord = 34;
const int kMasterLeftRecord = 32;
const int kPeakHoldTicks = 10;

// The disconnect warning on screen, if any.
QPointer<QMessageBox> disconnectWarning;

// Shows the disconnect warning without waiting for its answer. It is opened
// from the 100 ms tick's own slot, and a timer is not delivered again while
// its slot runs: a box run there with exec() would stop the presence polls,
// so a unit plugged back in would get nothing until OK. The box stays modal.
// A loss while an earlier warning is still unanswered adds no second box.
void showDisconnectWarning(QWidget *parent)
{
    if (disconnectWarning)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, MainWindow::tr("USB Disconnected"),
                                MainWindow::tr("- Mox-Tessor -\n Please insert USB cable"),
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    disconnectWarning = box;
    box->show();
}

} // namespace

void MainWindow::checkSampleRate()
{
    ui->label_IntSampleRate->setText(dm.getSampleRate());
}

void MainWindow::timerInterrupt_1000ms()
{
    checkSampleRate();
    ui->label_IntDriverVersion->setText(dm.getSoftwareVersion());
    QString deviceName = dm.getDeviceName();
    ui->label_IntDevice->setText(deviceName);
    ui->label_IntFirmVersion->setText(dm.getFirmVersion());
    updateSoftware->checkFirmwareInformation(&deviceName);
    if (updateSoftware->querySoftUpdate())
        ui->actionUpdate->setEnabled(true);
}

void MainWindow::timerInterrupt_100ms()
{
    // Bars and peak labels of both views of every pair, the stereo bus and
    // the gain-reduction bar, in the order the meter engine expects.
    static levelMeter meterParam[kMeterRecords];
    static bool meterParamFilled = false;
    static quint8 interruptCounter = 0;

    if (!meterParamFilled) {
        auto label = [this](const QString &name) { return findChild<QLabel *>(name); };
        for (int k = 0; k < 8; ++k) {
            const QString odd = QString::number(2 * k + 1);
            const QString even = QString::number(2 * k + 2);
            const QString pair = odd + "_" + even;
            const QString bars[4] = {odd, even, pair + "_L", pair + "_R"};
            for (int i = 0; i < 4; ++i) {
                meterParam[4 * k + i] = levelMeter();
                meterParam[4 * k + i].bar = label("label_LevelMeter" + bars[i]);
                meterParam[4 * k + i].peak = label("label_Peak" + bars[i]);
            }
        }
        meterParam[kMasterLeftRecord] = levelMeter();
        meterParam[kMasterLeftRecord].bar = ui->label_LevelMeterMasterL;
        meterParam[kMasterLeftRecord].peak = ui->label_PeakMasterL;
        meterParam[kMasterLeftRecord + 1] = levelMeter();
        meterParam[kMasterLeftRecord + 1].bar = ui->label_LevelMeterMasterR;
        meterParam[kMasterLeftRecord + 1].peak = ui->label_PeakMasterR;
        meterParam[kGrRecord] = levelMeter();
        meterParam[kGrRecord].bar = ui->label_GRMeter;
        meterParam[kGrRecord].peak = nullptr;
        meterParamFilled = true;
    }

    if (dm.queryExistDevice()) {
        if (!settingReload) {
            settingReload = true;
            initWindowView();
        }

        levelMeter levels[18] = {};
        if (!dm.getLevelMeter(levels)) {
            // The link notices an unplugged unit only here: drop the handle
            // so the following presence polls rescan.
            dm.deselect();
            return;
        }
        for (int k = 0; k < 8; ++k) {
            meterParam[4 * k].level = levels[2 * k].level;
            meterParam[4 * k + 2].level = levels[2 * k].level;
            meterParam[4 * k + 1].level = levels[2 * k + 1].level;
            meterParam[4 * k + 3].level = levels[2 * k + 1].level;
        }
        meterParam[kMasterLeftRecord].level = levels[16].level;
        meterParam[kMasterLeftRecord + 1].level = levels[17].level;

        const unsigned char ch = controller.exChangeToChParam(ChannelControl::selectedCh);
        if (ch != 255 && dm.getGrMeter(ch, &meterParam[kGrRecord].level))
            meterEngine.notifyGRMeterValue(meterParam[kGrRecord]);

        meterEngine.notifyLevelMeterValue(meterParam);

        if (++interruptCounter >= kPeakHoldTicks) {
            interruptCounter = 0;
            for (int i = 0; i < kGrRecord; ++i) {
                if (meterParam[i].hold > 0 && --meterParam[i].hold == 0)
                    meterParam[i].peak->hide();
            }
        }
    } else if (settingReload) {
        settingReload = false;
        showDisconnectWarning(this);
    }
}

void MainWindow::timerInterrupt_10ms()
{
    if (ui->pB_LowCutFilter->isChecked())
        ui->label_LowGainDisp->setText("---");
}

void MainWindow::initLevelMeter()
{
    for (int k = 0; k < 8; ++k) {
        const QString odd = QString::number(2 * k + 1);
        const QString even = QString::number(2 * k + 2);
        const QString pair = odd + "_" + even;
        for (const QString &s : {odd, even, pair + "_L", pair + "_R"})
            findChild<QLabel *>("label_Peak" + s)->hide();
    }
    ui->label_PeakMasterL->hide();
    ui->label_PeakMasterR->hide();
}
