/*
 * Gives a fuzz target a throwaway home and a Qt application, and turns raw input bytes into typed
 * values. initialize creates the home and points the environment at it before it builds the
 * application, so that Qt starts with those paths. Reader moves one shared offset through the
 * input; past the end it yields zeros or shorter arrays.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The checkout's resources (written by the build).
extern const char lorimelFuzzResourcesPath[];

namespace FuzzSupport {
namespace {

// Both live until the process ends: libFuzzer leaves through exit(), and Qt's
// objects must not be torn down by the static destructors that follow.
QTemporaryDir* home = nullptr;
QCoreApplication* application = nullptr;
// Static because QCoreApplication keeps a reference to argc and needs argv for its whole life.
int applicationArgc = 1;
char applicationName[] = "lorimel-fuzz";
char* applicationArgv[] = {applicationName, nullptr};

void removeHome() {
    if (home) {
        home->remove();
    }
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void initialize(int*, char***) {
    if (application) {
        return;
    }
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/LorimelFuzz-XXXXXX"));
    std::atexit(removeHome);
    const QByteArray path = QFile::encodeName(home->path());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    qputenv("XDG_STATE_HOME", path + "/.local/state");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LORIMEL_RESOURCES_DIR", lorimelFuzzResourcesPath);
    qInstallMessageHandler(quiet);
    application = new QCoreApplication(applicationArgc, applicationArgv);
}

QString homeDirectory() { return home ? home->path() : QString(); }

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "property failed: %s\n%s\n", what, detail.toUtf8().constData());
    // abort() runs no atexit handlers, so the home folder stays on disk after a failure.
    std::abort();
}

uint8_t Reader::byte() { return atEnd() ? 0 : m_data[m_offset++]; }

// Big-endian: two bytes 01 02 give 0x0102, and a lone 01 gives 0x0100.
uint64_t Reader::integer(int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | byte();
    }
    return value;
}

// Any bit pattern can come out, NaN and infinities included.
double Reader::real() {
    const uint64_t bits = integer(8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray Reader::take(size_t count) {
    const size_t available = atEnd() ? 0 : m_size - m_offset;
    count = std::min(count, available);
    QByteArray taken(reinterpret_cast<const char*>(m_data + m_offset), static_cast<qsizetype>(count));
    m_offset += count;
    return taken;
}

// m_size is always enough, since take cuts it to what is left.
QByteArray Reader::rest() { return take(m_size); }

} // namespace FuzzSupport
