// USB discovery of the units and the two vendor control requests the control
// protocol runs on. Up to 10 present units are kept in a slot table that
// hot-plug events fill and empty on the main thread (the thread that called
// usbdevs_init); Qt's event loop delivers them once the application object
// exists, and usbdevs_refresh delivers pending ones on demand.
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
    uint32_t location;                    // bus number in the top byte, then one nibble per port
    struct libusb_device *notification;   // device reference the slot was filled from
} usbdevs_dev_t;

typedef struct usbdevs_s {
    void *notification_port; // hot-plug registration and its event queue
    int arrival_iterator;    // hot-plug callback handle
    void *run_loop;          // thread that started discovery
    usbdevs_dev_t devs[USBDEVS_MAX_DEVS];
} usbdevs_t;

// Starts discovery for the table on the calling thread: initialises libusb
// on first use, registers for arrival and removal of matching units and takes
// the units already present. Always succeeds.
t_err_t usbdevs_init(usbdevs_t *table);
// Applies queued arrivals and removals to the table (main thread only).
t_err_t usbdevs_added(usbdevs_t *table);
// Fills one free slot from one device: opens it, names and locates it.
t_err_t usbdevs_dev_added(usbdevs_dev_t *dev, struct libusb_device *device);
// A hot-plug event for an occupied slot; only a removal frees it.
t_err_t usbdevs_dev_notified(usbdevs_dev_t *dev, int event);
// Empties one slot: closes the device and forgets it.
t_err_t usbdevs_dev_terminated(usbdevs_dev_t *dev);
// 1 when the slot holds no device, else 0.
int usbdevs_dev_exist(usbdevs_dev_t *dev);
// Handles pending libusb events without waiting and applies what they
// queued; does nothing off the thread that started discovery.
t_err_t usbdevs_refresh(void);
// 1 once after the slot's device was closed and opened again because every
// transfer on its handle failed: whatever was sent meanwhile never arrived,
// so the caller treats the unit as newly arrived. 0 otherwise.
int usbdevs_dev_take_reopened(usbdevs_dev_t *dev);
// The n-th occupied slot (from 0) in slot order.
t_err_t usbdevs_get_dev(usbdevs_t *table, usbdevs_dev_t **dev, int n);
// Stops discovery for a table that does not live for the whole run (tests):
// no event reaches it afterwards and its devices are closed silently.
void usbdevs_release(usbdevs_t *table);

// Vendor control requests on the default pipe (request type 0x40 out, 0xC0
// in). They fail at once, silently, on a null or empty slot.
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
