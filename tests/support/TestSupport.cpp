/*
 * Gives tests their common tools: waits that run the Qt event loop, measures of drawn images and
 * of layouts, captures of the log and of standard error, and fake programs on PATH. The waits take
 * one path, runUntil() scaling its time-out and handing over to runUntilWithin(). The private home
 * kept by currentHome() is shared state: fake tools and the standard error files are placed under
 * it, so it has to be set before either is used.
 */
#include "TestSupport.h"

#include "Platform/Foundation/Clock.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QLayout>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Undoes the sRGB curve of each channel and weighs the results by the eye's sensitivity; black
// gives 0 and white 1.
double relativeLuminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}
} // namespace

namespace TestSupport {

// Counts the colours in the area, takes the most frequent as the ground, and returns the greatest
// contrast of any other colour with it.
double inkContrast(const QImage& image, const QRect& area) {
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    // An area wholly outside the picture becomes empty here; nothing is counted and the result is
    // 1.
    const QRect inside = area.intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    if (counts.isEmpty()) {
        return 1.0;
    }
    QRgb ground = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // On a tie the colour met first stays the ground, and the order of a QHash is not fixed.
        // With only two colours the result is the same either way, because the ratio is symmetric.
        if (it.value() > counts.value(ground)) {
            ground = it.key();
        }
    }
    const double groundLuminance = relativeLuminance(ground);
    double best = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const double a = relativeLuminance(it.key());
        // The lighter colour always goes on top, so the ratio is at least 1. Black on white gives
        // (1 + 0.05) / (0 + 0.05) = 21.
        best = std::max(best, (std::max(a, groundLuminance) + 0.05) / (std::min(a, groundLuminance) + 0.05));
    }
    return best;
}

QPalette darkPalette() {
    QPalette palette(QColor(0x35, 0x35, 0x35));
    // The Disabled group is left with what the QPalette constructor derived from the button
    // colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
        palette.setColor(group, QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        palette.setColor(group, QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
        palette.setColor(group, QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        palette.setColor(group, QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        palette.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
        palette.setColor(group, QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
        palette.setColor(group, QPalette::ToolTipBase, QColor(0x2A, 0x2A, 0x2A));
        palette.setColor(group, QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEE));
        palette.setColor(group, QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    }
    return palette;
}

// Hands out a reference, so that the home can be assigned through it; it is empty until then.
QString& currentHome() {
    static QString home;
    return home;
}

QString homeDirectory() { return currentHome(); }

double timeFactor() {
    // Read once, at the first call; a later change of the variable has no effect. A value that is
    // no number, or is not above 1, counts as 1, so time-outs are never shortened.
    static const double factor = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("LORIMEL_TEST_TIME_FACTOR").toDouble(&ok);
        return ok && value > 1.0 ? value : 1.0;
    }();
    return factor;
}

int scaledTimeout(int milliseconds) { return int(std::lround(milliseconds * timeFactor())); }

bool runUntil(const std::function<bool()>& condition, int timeoutMs) {
    return runUntilWithin(condition, scaledTimeout(timeoutMs));
}

// The condition is looked at before any event is processed, so one that already holds returns at
// once. It is called again after each round and should be cheap and free of side effects.
bool runUntilWithin(const std::function<bool()>& condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    // The wait sleeps until an event comes: a suite waiting a minute for a server must not
    // take a core from the suites beside it. A condition another thread or process makes
    // true sends this thread no event, so a timer of the wait's own wakes it every few
    // milliseconds to look again. A thread without an event loop sleeps as long.
    const bool hasLoop = QAbstractEventDispatcher::instance() != nullptr;
    QTimer look;
    if (hasLoop) {
        look.start(2);
    }
    while (!condition()) {
        if (deadline.hasExpired()) {
            // One last look, for a condition that another thread made true since the check above.
            return condition();
        }
        if (hasLoop) {
            // This call blocks until an event comes; the timer started above bounds the sleep, so
            // that the deadline is looked at too.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            QThread::msleep(2);
        }
        // Then what that event set going, until the loop is idle, before the condition is
        // looked at: what follows a wait sees the work it started done.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() called outside a running loop leaves deleteLater() objects alive, so
        // their deletion is sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Returning false passes the event on, so watching does not change how the object behaves.
bool LayoutRequestCount::eventFilter(QObject*, QEvent* event) {
    count += event->type() == QEvent::LayoutRequest ? 1 : 0;
    return false;
}

bool PaintCount::eventFilter(QObject*, QEvent* event) {
    count += event->type() == QEvent::Paint ? 1 : 0;
    return false;
}

bool PaintedRegion::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = event->type() == QEvent::Paint ? static_cast<QWidget*>(watched) : nullptr;
    if (widget && (widget == m_widget || m_widget->isAncestorOf(widget))) {
        // The event's region is in the painted widget's own coordinates. A child at 10,20 that
        // paints 5x5 at its origin adds 10,20 5x5.
        painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_widget, QPoint()));
    }
    return false;
}

// Notes every geometry, invalidates all the layouts, activates them from the window down, and
// compares. The widgets are really moved by this, so a second call compares with the new places.
QStringList layoutDifferences(QWidget* window) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    QHash<QWidget*, QRect> before;
    for (QWidget* widget : widgets) {
        before.insert(widget, widget->geometry());
        if (widget->layout()) {
            widget->layout()->invalidate();
        }
    }
    // Parents come before their children: each lays out its own, whose layouts follow.
    for (QWidget* widget : widgets) {
        if (widget->layout()) {
            widget->layout()->activate();
        }
    }
    for (int round = 0; round < 3; ++round) {
        // Delivers only the layout requests, so no input, timer or painting runs between the two
        // measurements.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QStringList differences;
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (QWidget* widget : widgets) {
        // Geometry is relative to the parent: a child that merely moves along with its parent is
        // not listed.
        if (widget->geometry() != before.value(widget)) {
            differences << QStringLiteral("%1 %2: %3 -> %4")
                               .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                    text(before.value(widget)), text(widget->geometry()));
        }
    }
    return differences;
}

QByteArray pngOfColour(const QColor& colour, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QRect inkBounds(const QImage& image, const QColor& background) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // The comparison is exact and includes alpha, so a faint antialiased edge counts as ink.
    // Pixels at 2,3 and 5,4 alone give the rectangle 2,3 4x2.
    const QRgb plain = background.rgba();
    QRect bounds;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] != plain) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// A deletion may queue further work, which the next round then takes up.
void processEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void settle() {
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
    }
}

void advance(ManualClock& clock, double seconds) {
    // Work already queued runs at the old time first; the second settle() runs what the new time
    // made due.
    settle();
    clock.advance(seconds);
    settle();
}

QString installFakeTool(const QString& name, const QString& script) {
    const QString folder = homeDirectory() + QStringLiteral("/fake-tools");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    // A null string tells the caller that the script could not be written. An existing script of
    // the same name is replaced.
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0) {
        return {};
    }
    file.close();
    // Without the execute permission a search of PATH would pass the script over.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString searchPath = qEnvironmentVariable("PATH");
    // The folder is added once, however many tools are installed. Programs started afterwards
    // inherit this PATH.
    if (!searchPath.split(QLatin1Char(':')).contains(folder)) {
        qputenv("PATH", (folder + QLatin1Char(':') + searchPath).toUtf8());
    }
    return path;
}

LogCapture::LogCapture() {
    // The observer holds this object's address, so it has to be removed before the object goes.
    // The mutex lets lines arrive from other threads while a test reads.
    m_id = KXULoggerFactory::addObserver([this](KXULogLevel level, const QString& line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() { KXULoggerFactory::removeObserver(m_id); }

std::vector<std::pair<KXULogLevel, QString>> LogCapture::lines() const {
    // A copy is returned, so the caller can walk through it while new lines are still being added.
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::contains(const QString& text, KXULogLevel level) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [lineLevel, line] : m_lines) {
        // The level has to match exactly; a line of a more severe level is not found.
        if (lineLevel == level && line.contains(text)) {
            return true;
        }
    }
    return false;
}

bool LogCapture::contains(const QString& text) const {
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_lines) {
        if (entry.second.contains(text)) {
            return true;
        }
    }
    return false;
}

QStringList LogCapture::textsAt(KXULogLevel level) const {
    std::lock_guard lock(m_mutex);
    QStringList result;
    for (const auto& [lineLevel, line] : m_lines) {
        if (lineLevel == level) {
            result.append(line);
        }
    }
    return result;
}

// Points descriptor 2 at a file and keeps a duplicate of the old target for the destructor.
// Captures may be nested if they end in reverse order, since each restores what it found.
StandardErrorCapture::StandardErrorCapture() {
    // The running number gives each capture of the process its own file, so a nested one does not
    // truncate the outer one's.
    static int captures = 0;
    m_path = QDir(homeDirectory()).filePath(QStringLiteral("stderr-%1.txt").arg(++captures));
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // m_saved stays -1, standard error is left as it was, and the destructor has nothing to
    // restore.
    if (fd < 0) {
        return;
    }
    // Text buffered before the capture still goes to the old target; the destructor flushes
    // likewise, so that captured text ends in the file.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

StandardErrorCapture::~StandardErrorCapture() {
    if (m_saved >= 0) {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
}

QString StandardErrorCapture::text() const {
    std::fflush(stderr);
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace TestSupport
