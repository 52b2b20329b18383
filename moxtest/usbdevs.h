// USB discovery of the units and the two vendor control requests the control
// protocol runs on. Up to 10 present units are kept in a slot table that
// hot-plug events fill and empty on the main thread.
#pragma once

#include <cstdint>

#include "moxmsg.h"

struct libusb_device;
struct libusb_device_handle;

#define USBDEVS_MAX_DEVS 10

struct usbdevs_s;

typedef struct usbdevs_dev_s {
    struct usbdevs_s *table;
    char *name;                           // registry name such as "usb 1-4", or null
    struct libusb_device_handle *interface; // occupied exactly while not null
    uint32_t location;                    // bus and port numbers
    struct libusb_device *notification;   // device reference the slot was filled from
} usbdevs_dev_t;

typedef struct usbdevs_s {
    void *notification_port; // hot-plug registration and its event queue
    int arrival_iterator;    // hot-plug callback handle
    void *run_loop;          // thread that started discovery
    usbdevs_dev_t devs[USBDEVS_MAX_DEVS];
} usbdevs_t;

t_err_t usbdevs_init(usbdevs_t *table);
t_err_t usbdevs_refresh(void);
t_err_t usbdevs_get_dev(usbdevs_t *table, usbdevs_dev_t **dev, int n);
int usbdevs_dev_exist(usbdevs_dev_t *dev);
t_err_t usbdevs_dev_terminated(usbdevs_dev_t *dev);

t_err_t usbdevs_dev_vendor_request_out(usbdevs_dev_t *dev, uint8_t request, uint16_t value,
                                       uint16_t index, uint16_t length, const void *data);
// transferred (may be null) receives the number of bytes the unit sent.
t_err_t usbdevs_dev_vendor_request_in(usbdevs_dev_t *dev, uint8_t request, uint16_t value,
                                      uint16_t index, uint16_t length, void *data,
                                      uint16_t *transferred);

typedef struct {
    usbdevs_t devs;
    uint8_t cursor;
} moxctl_group_t;

// Device handle of the control layer: a slot of the table, null for none.
typedef struct {
    usbdevs_dev_t *dev;
} moxctl_t;

t_err_t moxctl_group_init(moxctl_group_t *group);
t_err_t moxctl_group_get_init(moxctl_group_t *group);
t_err_t moxctl_group_get_mox(moxctl_group_t *group, moxctl_t *mox);
