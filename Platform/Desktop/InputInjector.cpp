#include "InputInjector.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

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

InputInjector::InputInjector() : m_connection(std::make_unique<Connection>()) {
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

bool InputInjector::isAvailable() const { return m_connection->connection && m_connection->xtest; }

bool InputInjector::movePointer(const QPoint& rootPosition) {
    if (!isAvailable()) {
        return false;
    }
    xcb_test_fake_input(m_connection->connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_connection->root,
                        qint16(rootPosition.x()), qint16(rootPosition.y()), 0);
    xcb_flush(m_connection->connection);
    return true;
}

bool InputInjector::button(int button, bool pressed) {
    if (!isAvailable() || button < 1 || button > 5) {
        return false;
    }
    xcb_test_fake_input(m_connection->connection, pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, quint8(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection->connection);
    return true;
}

bool InputInjector::key(quint32 keysym, bool pressed) {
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
