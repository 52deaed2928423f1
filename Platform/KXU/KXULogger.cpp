#include "KXULogger.h"

#include "KXULogFileSink.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <spdlog/details/fmt_helper.h>
#include <spdlog/details/os.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

QString KXULogConfiguration::logFilePath() const {
    return QDir(m_directory).filePath(m_prefix + QStringLiteral(".log"));
}

namespace {

spdlog::level::level_enum toSpd(KXULogLevel level) {
    switch (level) {
    case KXULogLevel::Debug:
        return spdlog::level::debug;
    case KXULogLevel::Info:
        return spdlog::level::info;
    case KXULogLevel::Warn:
        return spdlog::level::warn;
    case KXULogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

// The files' line: "2026-03-02 09:00:00.042 <thread id> [info] text", in local time, as the
// pattern "%Y-%m-%d %H:%M:%S.%e %t [%l] %v" writes it. The date and time up to the
// second are made once a second rather than field by field on each line.
class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& dest) override {
        namespace helper = spdlog::details::fmt_helper;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(message.time.time_since_epoch());
        if (seconds != m_second || m_secondText.size() == 0) {
            const std::tm time = spdlog::details::os::localtime(spdlog::log_clock::to_time_t(message.time));
            m_secondText.clear();
            helper::append_int(time.tm_year + 1900, m_secondText);
            m_secondText.push_back('-');
            helper::pad2(time.tm_mon + 1, m_secondText);
            m_secondText.push_back('-');
            helper::pad2(time.tm_mday, m_secondText);
            m_secondText.push_back(' ');
            helper::pad2(time.tm_hour, m_secondText);
            m_secondText.push_back(':');
            helper::pad2(time.tm_min, m_secondText);
            m_secondText.push_back(':');
            helper::pad2(time.tm_sec, m_secondText);
            m_secondText.push_back('.');
            m_second = seconds;
        }
        dest.append(m_secondText.data(), m_secondText.data() + m_secondText.size());
        helper::pad3(static_cast<uint32_t>(helper::time_fraction<std::chrono::milliseconds>(message.time).count()),
                     dest);
        dest.push_back(' ');
        helper::append_int(message.thread_id, dest);
        helper::append_string_view(" [", dest);
        helper::append_string_view(spdlog::level::to_string_view(message.level), dest);
        helper::append_string_view("] ", dest);
        helper::append_string_view(message.payload, dest);
        helper::append_string_view(spdlog::details::os::default_eol, dest);
    }
    std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(); }

private:
    std::chrono::seconds m_second{0};
    spdlog::memory_buf_t m_secondText;
};

class SpdLogger : public KXULogger {
public:
    explicit SpdLogger(std::shared_ptr<spdlog::logger> logger) : m_logger(std::move(logger)) {}
    void log(KXULogLevel level, const QString& line) override;
    void flush() override { m_logger->flush(); }

private:
    std::shared_ptr<spdlog::logger> m_logger;
};

// An observer and the lock its calls hold: its removal waits for a call in progress
// on another thread (recursive: an observer may log, or remove itself, as it runs).
struct ObserverEntry {
    KXULoggerFactory::Observer observer;
    std::recursive_mutex calling;
    bool removed = false; // under calling
};

struct LoggerState {
    std::mutex mutex;
    std::shared_ptr<KXULogger> logger;
    bool configured = false;
    std::map<int, std::shared_ptr<ObserverEntry>> observers;
    int nextObserver = 1;
    // The rolling files' sink, and whether the main thread's event loop writes its kept lines.
    std::shared_ptr<KXULogFileSink> fileSink;
    bool writesWhenIdle = false;
};

// The lowest level any line goes to: the console takes info and above, the rolling
// files every level, an observer every line.
std::atomic<int> lowestTakenLevel{int(KXULogLevel::Info)};

// Whether any observer is registered: most processes have none, and their lines then
// take no lock past the sink's. Written under the state's mutex.
std::atomic<bool> anyObserver{false};

// Called with the state's mutex held.
void updateLowestTakenLevel(const LoggerState& s) {
    anyObserver.store(!s.observers.empty(), std::memory_order_relaxed);
    const bool all = s.configured || !s.observers.empty();
    lowestTakenLevel.store(int(all ? KXULogLevel::Debug : KXULogLevel::Info), std::memory_order_relaxed);
}

LoggerState& state() {
    static SharedSlot<LoggerState> slot([](LoggerState& s) {
        KXULoggerFactory::reset();
        std::map<int, std::shared_ptr<ObserverEntry>> dropped;
        {
            std::lock_guard lock(s.mutex);
            dropped = std::exchange(s.observers, {});
            updateLowestTakenLevel(s);
        }
        for (const auto& [id, entry] : dropped) {
            std::lock_guard calling(entry->calling);
            entry->removed = true;
        }
    });
    return *slot;
}

// As the main thread's event loop is about to wait: what it logged since goes to the file.
void writeKeptLines() {
    if (!KXULogFileSink::anythingKept()) {
        return;
    }
    std::shared_ptr<KXULogFileSink> sink;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        sink = s.fileSink;
    }
    if (sink) {
        sink->writeKept();
    }
}

std::shared_ptr<KXULogger> makeConsoleLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("lorimel-console", sink);
    logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    logger->set_level(spdlog::level::info);
    return std::make_shared<SpdLogger>(logger);
}

void SpdLogger::log(KXULogLevel level, const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    m_logger->log(toSpd(level), spdlog::string_view_t(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!anyObserver.load(std::memory_order_relaxed)) {
        return;
    }
    std::vector<std::shared_ptr<ObserverEntry>> observers;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        for (const auto& [id, entry] : s.observers) {
            observers.push_back(entry);
        }
    }
    // Outside the state's lock; each under its own, so that one removed meanwhile is
    // not called, and its removal waits for this call to end.
    for (const auto& entry : observers) {
        std::lock_guard calling(entry->calling);
        if (!entry->removed) {
            entry->observer(level, line);
        }
    }
}

} // namespace

std::shared_ptr<KXULogger> KXULoggerFactory::logger() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.logger) {
        s.logger = makeConsoleLogger();
    }
    return s.logger;
}

bool KXULoggerFactory::configure(const KXULogConfiguration& configuration) {
    if (configuration.loggingDirectoryPath().isEmpty() || !QDir().mkpath(configuration.loggingDirectoryPath())) {
        return false;
    }
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<KXULogFileSink> fileSink;
    try {
        std::vector<spdlog::sink_ptr> sinks;
        fileSink =
            std::make_shared<KXULogFileSink>(configuration.logFilePath().toStdString(),
                                             static_cast<size_t>(std::max<qint64>(1, configuration.maxLogFileSize())),
                                             static_cast<size_t>(std::max(0, configuration.maxNumberLogFiles() - 1)));
        sinks.push_back(fileSink);
        if (configuration.enableConsole()) {
            sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
        }
        logger = std::make_shared<spdlog::logger>("lorimel", sinks.begin(), sinks.end());
        logger->set_formatter(std::make_unique<LineFormatter>());
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::warn);
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.logger) {
        s.logger->flush();
    }
    s.logger = std::make_shared<SpdLogger>(logger);
    s.fileSink = fileSink;
    s.configured = true;
    // The main thread's lines are written as its event loop goes to wait.
    auto* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            fileSink->setMainThreadToThisOne();
            if (!s.writesWhenIdle) {
                s.writesWhenIdle = true;
                QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, application, writeKeptLines,
                                 Qt::DirectConnection);
            }
        }
    }
    updateLowestTakenLevel(s);
    return true;
}

bool KXULoggerFactory::takesLevel(KXULogLevel level) {
    return int(level) >= lowestTakenLevel.load(std::memory_order_relaxed);
}

bool KXULoggerFactory::isConfigured() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.configured;
}

void KXULoggerFactory::reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.logger) {
        s.logger->flush();
    }
    s.logger.reset();
    s.fileSink.reset();
    s.configured = false;
    updateLowestTakenLevel(s);
}

int KXULoggerFactory::addObserver(Observer observer) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextObserver++;
    auto entry = std::make_shared<ObserverEntry>();
    entry->observer = std::move(observer);
    s.observers.emplace(id, std::move(entry));
    updateLowestTakenLevel(s);
    return id;
}

void KXULoggerFactory::removeObserver(int id) {
    std::shared_ptr<ObserverEntry> entry;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        const auto found = s.observers.find(id);
        if (found == s.observers.end()) {
            return;
        }
        entry = found->second;
        s.observers.erase(found);
        updateLowestTakenLevel(s);
    }
    // A call in progress on another thread ends before the observer's owner may go.
    std::lock_guard calling(entry->calling);
    entry->removed = true;
}

QString KXULoggerVersion::version() { return QStringLiteral("1.0.0"); }
