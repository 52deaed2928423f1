#include "InputInjector.h"

#include "PortalRemoteDesktop.h"
#include "ScreenCapture.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <utility>

struct InputInjector::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    bool xtest = false;
    xcb_keycode_t minKeycode = 0;
    xcb_keycode_t maxKeycode = 0;

    ~Connection() {
        if (connection) {
            xcb_disconnect(connection);
        }
    }
};

namespace {
// Events kept while the person is asked, newest last.
constexpr size_t WaitingEventsKept = 512;
// The Linux input codes of the X buttons 1 (left), 2 (middle) and 3 (right).
constexpr int ButtonCodes[] = {0x110, 0x112, 0x111};
} // namespace

InputInjector::InputInjector() : m_connection(std::make_unique<Connection>()) {
    if (ScreenCapture::usesPortal()) {
        if (!PortalRemoteDesktop::isAvailable()) {
            m_portalRefused = true;
            return;
        }
        m_portal = std::make_unique<PortalRemoteDesktop>();
        m_portal->closed = [this] { m_portalRefused = true; };
        m_portal->start([this](bool ready, const QString&) {
            auto waiting = std::exchange(m_waiting, {});
            if (!ready) {
                m_portalRefused = true;
                return;
            }
            for (const auto& event : waiting) {
                event(*m_portal);
            }
        });
        return;
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        return;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection->connection = connection;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    m_connection->root = it.data->root;
    m_connection->minKeycode = setup->min_keycode;
    m_connection->maxKeycode = setup->max_keycode;
    auto* version = xcb_test_get_version_reply(connection, xcb_test_get_version(connection, 2, 1), nullptr);
    m_connection->xtest = version != nullptr;
    std::free(version);
}

InputInjector::~InputInjector() = default;

bool InputInjector::isAvailable() const {
    if (m_portal || m_portalRefused) {
        return m_portal && !m_portalRefused;
    }
    return m_connection->connection && m_connection->xtest;
}

void InputInjector::throughPortal(std::function<void(PortalRemoteDesktop&)> event) {
    if (m_portal->isReady()) {
        event(*m_portal);
        return;
    }
    if (m_waiting.size() == WaitingEventsKept) {
        m_waiting.erase(m_waiting.begin());
    }
    m_waiting.push_back(std::move(event));
}

bool InputInjector::movePointer(const QPoint& rootPosition) {
    if (m_portal && isAvailable()) {
        throughPortal([rootPosition](PortalRemoteDesktop& portal) { portal.movePointer(rootPosition); });
        return true;
    }
    if (!isAvailable()) {
        return false;
    }
    xcb_test_fake_input(m_connection->connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_connection->root,
                        qint16(rootPosition.x()), qint16(rootPosition.y()), 0);
    xcb_flush(m_connection->connection);
    return true;
}

bool InputInjector::button(int button, bool pressed) {
    if (m_portal && isAvailable() && button >= 1 && button <= 5) {
        // The wheel's buttons are one step each, on press.
        if (button >= 4) {
            if (pressed) {
                throughPortal([steps = button == 4 ? -1 : 1](PortalRemoteDesktop& portal) { portal.scroll(steps); });
            }
            return true;
        }
        throughPortal(
            [code = ButtonCodes[button - 1], pressed](PortalRemoteDesktop& portal) { portal.button(code, pressed); });
        return true;
    }
    if (!isAvailable() || button < 1 || button > 5) {
        return false;
    }
    xcb_test_fake_input(m_connection->connection, pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, quint8(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection->connection);
    return true;
}

bool InputInjector::key(quint32 keysym, bool pressed) {
    if (m_portal && isAvailable()) {
        throughPortal([keysym, pressed](PortalRemoteDesktop& portal) { portal.key(keysym, pressed); });
        return true;
    }
    if (!isAvailable()) {
        return false;
    }
    auto* connection = m_connection->connection;
    const int count = m_connection->maxKeycode - m_connection->minKeycode + 1;
    auto* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, m_connection->minKeycode, quint8(count)), nullptr);
    if (!mapping) {
        return false;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    xcb_keycode_t keycode = 0;
    for (int code = 0; code < count && !keycode; ++code) {
        for (int level = 0; level < perCode && level < 2; ++level) {
            if (symbols[code * perCode + level] == keysym) {
                keycode = xcb_keycode_t(m_connection->minKeycode + code);
                break;
            }
        }
    }
    std::free(mapping);
    if (!keycode) {
        return false;
    }
    xcb_test_fake_input(connection, pressed ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_flush(connection);
    return true;
}
