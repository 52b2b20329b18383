#include "updatesoftware.h"

UpdateSoftware::UpdateSoftware(QObject *parent) : QObject(parent)
{
}

UpdateSoftware::~UpdateSoftware() = default;

void UpdateSoftware::closeAll()
{
}

void UpdateSoftware::checkSoftwareUpdate()
{
}

void UpdateSoftware::checkFirmwareInformation(QString *)
{
}

bool UpdateSoftware::querySoftUpdate() const
{
    return false;
}
