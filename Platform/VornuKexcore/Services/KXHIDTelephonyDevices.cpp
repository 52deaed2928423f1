/*
 * Finds telephony headsets through hidapi, keeps each one open with a reader thread, and turns
 * input reports into button and status events. start() calls enumerate(), which parses the
 * descriptors; each reader then decodes reports, compares them with the state so far and posts the
 * resulting buttons to the main thread. setLamps() goes the other way and writes from the caller's
 * thread. The list of open devices is guarded by m_mutex, which the readers do not take, so the
 * destructor can hold it while it joins them.
 */
#include "KXHIDTelephonyDevices.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFile>
#include <QFileInfo>

#include <hidapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString KXHIDTelephonyLogName = QStringLiteral("KXHIDService");

// A device without a product string gives a null pointer here; the empty result makes enumerate()
// build a name from the ids.
QString KXHIDTelephonyWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// hidapi keeps the last error of its calls that concern no one device (starting the
// library, listing and opening devices) in one string of the process, which each such
// call frees and replaces: two at once free it twice. Every user's service lists the
// headsets on a worker of its own, and two users may sign in together, so those calls
// take turns.
std::mutex& KXHIDLibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

struct KXHIDTelephonyDevices::Open {
    Device device;
    hid_device* handle = nullptr;
    std::mutex writing;
    // The lamps' reports go through a descriptor of their own: hidapi's read and write
    // of one device each free and replace that device's last error, so a write beside
    // the reader's read could free it twice. The reader alone uses the handle.
    int lampDescriptor = -1;
    // Cleared by the destructor and checked by the reader before each read; atomic because the two
    // threads share it without a lock.
    std::atomic<bool> running{true};
    std::thread reader;
};

KXHIDTelephonyDevices::KXHIDTelephonyDevices(Handler handler) : m_handler(std::move(handler)) {}

// Every reader is told to stop before the first is joined, so the waits overlap: three idle
// headsets take about one read timeout of 200 ms, not three. A handle is closed only after its
// join, since the reader may still be inside a read on it.
KXHIDTelephonyDevices::~KXHIDTelephonyDevices() {
    std::lock_guard lock(m_mutex);
    for (const auto& open : m_open) {
        open->running = false;
    }
    for (const auto& open : m_open) {
        if (open->reader.joinable()) {
            open->reader.join();
        }
        hid_close(open->handle);
        if (open->lampDescriptor >= 0) {
            ::close(open->lampDescriptor);
        }
    }
}

// For "/dev/hidraw3" this reads /sys/class/hidraw/hidraw3/device/report_descriptor. A node of
// another name, or a file that cannot be opened, gives an empty array.
QByteArray KXHIDTelephonyDevices::reportDescriptorOfHidraw(const QString& path) {
    const QString node = QFileInfo(path).fileName();
    if (!node.startsWith(QLatin1String("hidraw"))) {
        return {};
    }
    QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(node));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(4096);
}

QList<KXHIDTelephonyDevices::Device> KXHIDTelephonyDevices::enumerate() {
    QList<Device> devices;
    std::lock_guard lock(KXHIDLibraryMutex());
    if (hid_init() != 0) {
        VQX3Log::warn(QStringLiteral("[%@] The HID library cannot start: no telephony headsets"),
                      KXHIDTelephonyLogName);
        return devices;
    }
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* info = list; info; info = info->next) {
        if (info->usage_page != KXHIDTelephonyReport::TelephonyPage || !info->path) {
            continue;
        }
        Device device;
        device.path = QString::fromLocal8Bit(info->path);
        device.name = KXHIDTelephonyWide(info->product_string);
        // Ids are padded to four hex digits: vendor 0x12AB and product 0x34 give "12ab:0034".
        if (device.name.isEmpty()) {
            device.name = QStringLiteral("%1:%2")
                              .arg(info->vendor_id, 4, 16, QLatin1Char('0'))
                              .arg(info->product_id, 4, 16, QLatin1Char('0'));
        }
        device.report = KXHIDTelephonyReport::parse(reportDescriptorOfHidraw(device.path));
        // One node may be listed once per top-level collection.
        const bool listed =
            std::any_of(devices.begin(), devices.end(), [&](const Device& other) { return other.path == device.path; });
        // parse() accepts an empty descriptor, so isValid() alone would not turn away a node whose
        // descriptor could not be read.
        if (!listed && device.report.isValid() && device.report.isTelephony()) {
            devices.append(device);
        }
    }
    hid_free_enumeration(list);
    return devices;
}

int KXHIDTelephonyDevices::start() {
    const QList<Device> devices = enumerate();
    if (devices.isEmpty()) {
        VQX3Log::info(QStringLiteral("[%@] No telephony headset is attached"), KXHIDTelephonyLogName);
        return 0;
    }
    for (const Device& device : devices) {
        const QByteArray path = device.path.toLocal8Bit();
        hid_device* handle = nullptr;
        int reason = 0;
        {
            std::lock_guard lock(KXHIDLibraryMutex());
            // Cleared first and copied right after the call, so that an EACCES left by some
            // earlier call is not taken for the cause of this failure.
            errno = 0;
            handle = hid_open_path(path.constData());
            reason = errno;
        }
        if (!handle) {
            VQX3Log::warn(reason == EACCES || reason == EPERM
                              ? QStringLiteral("[%@] No permission to read the telephony headset %@ at %@")
                              : QStringLiteral("[%@] The telephony headset %@ at %@ cannot be opened"),
                          KXHIDTelephonyLogName, device.name, device.path);
            // The posted closure carries copies of the handler and the name instead of this, as it
            // may run after the object is gone.
            const Handler handler = m_handler;
            const QString name = device.name;
            dispatchMain([handler, name] { handler({Event::Status, name, 1}); });
            continue;
        }
        auto open = std::make_shared<Open>();
        open->device = device;
        open->handle = handle;
        // Failure here does not stop the headset from being read: the descriptor stays -1, and
        // setLamps() logs a warning if the headset has lamps.
        open->lampDescriptor = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        VQX3Log::info(QStringLiteral("[%@] Reading the telephony headset %@ at %@"), KXHIDTelephonyLogName, device.name,
                      device.path);
        const Handler handler = m_handler;
        dispatchMain([handler, name = device.name] { handler({Event::Status, name, 0}); });
        // A raw pointer is enough for the thread: m_open keeps the object alive until the
        // destructor has joined the reader.
        Open* raw = open.get();
        open->reader = std::thread([raw, handler] {
            QHash<quint32, int> state;
            unsigned char buffer[256];
            while (raw->running) {
                // The timeout bounds how long a silent device can delay the check of running. Zero
                // means that nothing arrived; a negative result is reported as a disconnection and
                // ends the thread.
                const int read = hid_read_timeout(raw->handle, buffer, sizeof buffer, 200);
                if (read < 0) {
                    dispatchMain([handler, name = raw->device.name] { handler({Event::Status, name, 2}); });
                    return;
                }
                if (read == 0) {
                    continue;
                }
                const QHash<quint32, int> values =
                    raw->device.report.decodeInput(QByteArray(reinterpret_cast<const char*>(buffer), read));
                // One report may carry only some of the controls, so its values are laid over the
                // earlier ones. If hook switch 1 is followed by a report with mute alone, the hook
                // stays 1 in the state; were it lost, the next report with hook 1 would count as a
                // new press.
                QHash<quint32, int> next = state;
                for (auto it = values.begin(); it != values.end(); ++it) {
                    next.insert(it.key(), it.value());
                }
                for (const unsigned button : KXHIDTelephonyReport::buttonsForChange(state, next)) {
                    dispatchMain([handler, name = raw->device.name, button] {
                        handler({Event::Button, name, button});
                    });
                }
                state = std::move(next);
            }
        });
        // Locked for the append only, so setLamps() and openCount() need not wait while a device
        // is being opened.
        std::lock_guard lock(m_mutex);
        m_open.push_back(std::move(open));
    }
    return openCount();
}

void KXHIDTelephonyDevices::setLamps(bool offHook, bool ringing, bool muted) {
    // Ringing drives two usages, the lamp and the ringer; encodeLamps() skips those a headset does
    // not declare. A headset with none of the four yields no reports, hence no write and no
    // warning.
    const QHash<quint32, int> lamps{{KXHIDTelephonyReport::OffHookLamp, offHook ? 1 : 0},
                                    {KXHIDTelephonyReport::RingLamp, ringing ? 1 : 0},
                                    {KXHIDTelephonyReport::Ringer, ringing ? 1 : 0},
                                    {KXHIDTelephonyReport::MuteLamp, muted ? 1 : 0}};
    std::lock_guard lock(m_mutex);
    for (const auto& open : m_open) {
        std::lock_guard lock(open->writing);
        for (const QByteArray& report : open->device.report.encodeLamps(lamps)) {
            // An output report as hidraw takes it: the report number (0 when the device
            // numbers none), then its bytes, in one write.
            ssize_t written = -1;
            if (open->lampDescriptor >= 0) {
                do {
                    written = ::write(open->lampDescriptor, report.constData(), size_t(report.size()));
                } while (written < 0 && errno == EINTR);
            }
            // A partial write counts as a failure too, as does the -1 left when there is no lamp
            // descriptor.
            if (written != report.size()) {
                VQX3Log::warn(QStringLiteral("[%@] The lamps of %@ cannot be set"), KXHIDTelephonyLogName,
                              open->device.name);
            }
        }
    }
}

int KXHIDTelephonyDevices::openCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_open.size());
}
