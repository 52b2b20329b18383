#pragma once

#include <QObject>
#include <QString>

// The update checker as the main window sees it. It is created last by the
// window and deleted by it; it fetches nothing yet, so it never offers an
// update.
class UpdateSoftware : public QObject
{
    Q_OBJECT

public:
    explicit UpdateSoftware(QObject *parent = nullptr);
    ~UpdateSoftware() override;

    // Closes the update windows and stops a running download.
    void closeAll();
    // Decides again whether to offer the software update.
    void checkSoftwareUpdate();
    // Offers a firmware update when the connected unit is the right model.
    void checkFirmwareInformation(QString *deviceName);
    // Whether a newer panel or firmware version is known.
    bool querySoftUpdate() const;
};
