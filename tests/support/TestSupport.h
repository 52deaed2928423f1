#pragma once

#include "Platform/KXU/KXULogger.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class QImage;
class QPalette;
class QTemporaryDir;
class QWidget;

class ManualClock;

namespace TestSupport {

// The private HOME of the running test (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and XDG_STATE_HOME all point inside it).
QString homeDirectory();

// How much longer than usual the build under test takes for the same work: 1, or the
// factor in LORIMEL_TEST_TIME_FACTOR (the sanitized build's runs set it). Time-outs of
// waits for an event are scaled by it; measured bounds that the program promises are not.
double timeFactor();
// A wait's time-out in milliseconds, scaled by timeFactor().
int scaledTimeout(int milliseconds);

// Runs the event loop until the condition holds or the time-out (scaled by timeFactor())
// passes; returns whether it held.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// The same over a span that is never scaled: where the span is a measure of the program's
// own pace (how often it runs while idle, how long a call stays up), not a wait.
bool runUntilWithin(const std::function<bool()>& condition, int milliseconds);
// Lets queued work (dispatchMain, deferred deletes) run.
void processEvents(int rounds = 3);
// Thirty rounds of the event loop without deferred deletes: what the call fixtures let
// pass between steps.
void settle();
// settle(), the manual clock moved on by the seconds, settle() again.
void advance(ManualClock& clock, double seconds);

// Writes an executable shell script of that name into a folder of the private HOME and
// puts that folder first on PATH until the test ends, so that programs started by name
// find the script instead of the real tool. Returns the script's path.
QString installFakeTool(const QString& name, const QString& script);

// A picture of one colour, as PNG data: what a drag carries as its images.
QByteArray pngOfColour(const QColor& colour, const QSize& size);

// The smallest rectangle holding every pixel of the image that is not the background
// colour: what a widget drew over its background. Null when nothing was drawn.
QRect inkBounds(const QImage& image, const QColor& background);

// Counts the layout requests that reach the objects it watches.
class LayoutRequestCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Counts the paint events that reach the widgets it watches.
class PaintCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installed on the application: what is painted of a widget and everything in it, in the
// widget's coordinates.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) : m_widget(widget) {}
    QRegion painted;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
};

// The widgets of the window that do not stand where a whole new layout puts them: every
// layout of the window is laid out anew, and each widget whose geometry changed by it is
// named with both ("name: before -> anew"). Empty when every widget stood where a whole
// layout puts it; the window is left laid out anew.
QStringList layoutDifferences(QWidget* window);

// The contrast of what is drawn in the area of the image with its ground: the ratio of
// relative luminances (1 to 21) between the area's most common colour and the colour
// that differs most from it, as text over its background is measured. 1 for an area
// of one colour.
double inkContrast(const QImage& image, const QRect& area);
// A dark palette as the desktops' dark themes give: light text on dark grey.
QPalette darkPalette();

// Records every log line for as long as it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<KXULogLevel, QString>> lines() const;
    bool contains(const QString& text, KXULogLevel level) const;
    bool contains(const QString& text) const;
    QStringList textsAt(KXULogLevel level) const;

private:
    int m_id = 0;
    mutable std::mutex m_mutex;
    std::vector<std::pair<KXULogLevel, QString>> m_lines;
};

// Takes what is written to the standard error stream (file descriptor 2) into a file of
// its own for as long as it lives: where the system log's copies of its messages go.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What was written so far.
    QString text() const;

private:
    QString m_path;
    int m_saved = -1;
};

} // namespace TestSupport
