#include "KXULogger.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QDir>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <mutex>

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

class SpdLogger : public KXULogger {
public:
    explicit SpdLogger(std::shared_ptr<spdlog::logger> logger) : m_logger(std::move(logger)) {}
    void log(KXULogLevel level, const QString& line) override;
    void flush() override { m_logger->flush(); }

private:
    std::shared_ptr<spdlog::logger> m_logger;
};

struct LoggerState {
    std::mutex mutex;
    std::shared_ptr<KXULogger> logger;
    bool configured = false;
    std::map<int, KXULoggerFactory::Observer> observers;
    int nextObserver = 1;
};

// The lowest level any line goes to: the console takes info and above, the rolling
// files every level, an observer every line.
std::atomic<int> lowestTakenLevel{int(KXULogLevel::Info)};

// Called with the state's mutex held.
void updateLowestTakenLevel(const LoggerState& s) {
    const bool all = s.configured || !s.observers.empty();
    lowestTakenLevel.store(int(all ? KXULogLevel::Debug : KXULogLevel::Info), std::memory_order_relaxed);
}

LoggerState& state() {
    static SharedSlot<LoggerState> slot([](LoggerState& s) {
        KXULoggerFactory::reset();
        std::lock_guard lock(s.mutex);
        s.observers.clear();
        updateLowestTakenLevel(s);
    });
    return *slot;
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
    std::vector<KXULoggerFactory::Observer> observers;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        for (const auto& [id, observer] : s.observers) {
            observers.push_back(observer);
        }
    }
    for (const auto& observer : observers) {
        observer(level, line);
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
    try {
        std::vector<spdlog::sink_ptr> sinks;
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            configuration.logFilePath().toStdString(),
            static_cast<size_t>(std::max<qint64>(1, configuration.maxLogFileSize())),
            static_cast<size_t>(std::max(0, configuration.maxNumberLogFiles() - 1))));
        if (configuration.enableConsole()) {
            sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
        }
        logger = std::make_shared<spdlog::logger>("lorimel", sinks.begin(), sinks.end());
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e %t [%l] %v");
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
    s.configured = true;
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
    s.configured = false;
    updateLowestTakenLevel(s);
}

int KXULoggerFactory::addObserver(Observer observer) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextObserver++;
    s.observers.emplace(id, std::move(observer));
    updateLowestTakenLevel(s);
    return id;
}

void KXULoggerFactory::removeObserver(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.observers.erase(id);
    updateLowestTakenLevel(s);
}

QString KXULoggerVersion::version() { return QStringLiteral("1.0.0"); }
