#include "KXULogFileSink.h"

#include "Platform/Foundation/SignalSafeWrite.h"
#include "Platform/Foundation/SystemLog.h"

#include <QThread>

#include <spdlog/sinks/rotating_file_sink.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<KXULogFileSink*> currentSink{nullptr};
std::atomic<bool> keptAnything{false};

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t FatalSignalCount = sizeof(FatalSignals) / sizeof(FatalSignals[0]);
struct sigaction previousActions[FatalSignalCount] = {};
std::once_flag handlersInstalled;

using SignalSafeWrite::writeFully;

void installHandlers(void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action = {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < FatalSignalCount; ++i) {
        ::sigaction(FatalSignals[i], &action, &previousActions[i]);
    }
}

} // namespace

void writeKeptOnCrash() {
    KXULogFileSink* sink = currentSink.load(std::memory_order_acquire);
    if (!sink || sink->m_fd < 0) {
        return;
    }
    const std::size_t length = sink->m_keptLength.exchange(0, std::memory_order_acq_rel);
    writeFully(sink->m_fd, sink->m_kept, length);
}

// What is kept goes to the file, then the signal goes on as it would have without this
// handler: to the one installed before it, or to its default action.
void KXULogFileSink::onFatalSignal(int signalNumber, siginfo_t* info, void* context) {
    writeKeptOnCrash();
    std::size_t index = 0;
    while (index < FatalSignalCount && FatalSignals[index] != signalNumber) {
        ++index;
    }
    if (index == FatalSignalCount) {
        return;
    }
    const struct sigaction& previous = previousActions[index];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signalNumber, info, context);
            return;
        }
    } else if (previous.sa_handler == SIG_IGN) {
        return;
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler) {
        previous.sa_handler(signalNumber);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    ::raise(signalNumber);
}

KXULogFileSink::KXULogFileSink(std::string path, std::size_t maxFileSize, std::size_t olderFiles)
    : m_path(std::move(path)), m_maxFileSize(maxFileSize), m_olderFiles(olderFiles), m_rotationSize(maxFileSize) {
    open(false);
    std::call_once(handlersInstalled, [] { installHandlers(&KXULogFileSink::onFatalSignal); });
    currentSink.store(this, std::memory_order_release);
}

KXULogFileSink::~KXULogFileSink() {
    KXULogFileSink* self = this;
    currentSink.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    std::lock_guard lock(mutex_);
    writeKeptOrDrop();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool KXULogFileSink::anythingKept() { return keptAnything.load(std::memory_order_relaxed); }

void KXULogFileSink::setMainThreadToThisOne() {
    std::lock_guard lock(mutex_);
    m_mainThread = QThread::currentThread();
    m_mainThreadId = QThread::currentThreadId();
}

void KXULogFileSink::writeKept() {
    std::lock_guard lock(mutex_);
    keptAnything.store(false, std::memory_order_relaxed);
    writeKeptOrDrop();
}

void KXULogFileSink::open(bool truncate) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    const int fd = ::open(m_path.c_str(), flags, 0644);
    if (fd < 0) {
        spdlog::throw_spdlog_ex("Failed opening file " + m_path + " for writing", errno);
    }
    struct stat status = {};
    m_fileSize = ::fstat(fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
    m_fd = fd;
}

// As spdlog's rotating sink names and moves them: "<name>.log" becomes "<name>.1.log".
// A move that fails is tried once more a moment later, as spdlog did. Should it fail
// again, the files stay where they are and the current one goes on taking lines, its
// own kept (the next try comes once it holds another file's worth); the system log
// says why.
void KXULogFileSink::rotate() {
    using Rotating = spdlog::sinks::rotating_file_sink_mt;
    // With no current file (it could not be opened again after the last move) there is
    // nothing to move aside, and the older files stay as they are.
    for (std::size_t i = ::access(m_path.c_str(), F_OK) == 0 ? m_olderFiles : 0; i > 0; --i) {
        const std::string source = Rotating::calc_filename(m_path, i - 1);
        if (::access(source.c_str(), F_OK) != 0) {
            continue;
        }
        const std::string target = Rotating::calc_filename(m_path, i);
        const auto move = [&] {
            ::unlink(target.c_str());
            return ::rename(source.c_str(), target.c_str()) == 0;
        };
        // Tried once more at once; the line is being logged, so the thread is not held up
        // waiting: a move that keeps failing is tried again after another file's worth.
        if (!move()) {
            if (!move()) {
                const int error = errno;
                m_rotationSize = m_fileSize + m_maxFileSize;
                SystemLog::writeWithConsoleCopy(
                    QStringLiteral("[KXULogFileSink] Cannot move the log file %1 to %2 (%3); the log goes on in %4")
                        .arg(QString::fromStdString(source), QString::fromStdString(target),
                             QString::fromLocal8Bit(std::strerror(error)), QString::fromStdString(m_path)));
                return;
            }
        }
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = -1;
    m_fileSize = 0;
    m_rotationSize = m_maxFileSize;
    open(true);
}

// Throws as spdlog's own sinks do: the logger that called the sink reports it. What the
// disk refused is not counted: the file's size is read back, less anything kept still.
// Where the file could not be opened again after a move, each write tries anew; the
// lines it takes were counted already when `counted`.
void KXULogFileSink::writeAll(const char* data, std::size_t length, bool counted) {
    if (length == 0) {
        return;
    }
    if (m_fd < 0) {
        open(false);
        if (counted) {
            m_fileSize += length;
        }
    }
    if (!writeFully(m_fd, data, length)) {
        const int error = errno;
        struct stat status = {};
        const std::size_t onDisk = ::fstat(m_fd, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
        m_fileSize = onDisk + m_keptLength.load(std::memory_order_relaxed);
        spdlog::throw_spdlog_ex("Failed writing to file " + m_path, error);
    }
}

void KXULogFileSink::writeKeptLocked() {
    const std::size_t length = m_keptLength.exchange(0, std::memory_order_acq_rel);
    writeAll(m_kept, length, true);
}

// Where no logger reports a failure (the event loop, the sink's end), the lines that could
// not be written (a full disk) are dropped, as a failed line is.
void KXULogFileSink::writeKeptOrDrop() {
    try {
        writeKeptLocked();
    } catch (const spdlog::spdlog_ex&) {
    }
}

void KXULogFileSink::sink_it_(const spdlog::details::log_msg& message) {
    spdlog::memory_buf_t formatted;
    formatter_->format(message, formatted);
    const std::size_t length = formatted.size();
    if (m_fileSize + length > m_rotationSize) {
        writeKeptLocked();
        if (m_fileSize > 0) {
            rotate();
        }
    }
    // Kept only where the event loop that writes it runs on this thread.
    // (The thread's id, not QThread::currentThread(), which would make a QThread for
    // every other thread that logs.)
    const bool keep = message.level < spdlog::level::warn && m_mainThread &&
                      QThread::currentThreadId() == m_mainThreadId && m_mainThread->loopLevel() > 0 &&
                      length <= KeptCapacity;
    // A long event that goes on logging writes what it kept every so often.
    const std::size_t kept = m_keptLength.load(std::memory_order_relaxed);
    if (!keep || kept + length > KeptCapacity || (kept > 0 && message.time - m_firstKeptTime > MostKeptTime)) {
        writeKeptLocked();
    }
    if (!keep) {
        writeAll(formatted.data(), length, false);
        m_fileSize += length;
        return;
    }
    const std::size_t at = m_keptLength.load(std::memory_order_relaxed);
    if (at == 0) {
        m_firstKeptTime = message.time;
    }
    std::memcpy(m_kept + at, formatted.data(), length);
    m_keptLength.store(at + length, std::memory_order_release);
    m_fileSize += length;
    keptAnything.store(true, std::memory_order_relaxed);
}

void KXULogFileSink::flush_() { writeKeptLocked(); }
