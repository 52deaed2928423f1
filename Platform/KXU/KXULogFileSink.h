#pragma once

#include <QtGlobal>

#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <mutex>
#include <string>

class QThread;

// The rolling log files' sink. "<name>.log" takes the lines; when the next line would
// make it larger than the most a file holds, it becomes "<name>.1.log" (and each older
// file moves one up, the oldest dropped) and a new "<name>.log" is begun. Only what the
// disk took counts toward that size. A file that cannot be moved keeps its lines and
// goes on taking new ones (the system log says so) until it holds another file's worth,
// when the move is tried again.
//
// A line is on disk soon after it is logged, whatever happens to the process next, at
// the cost of a write per burst of lines rather than per line:
// - a warning or an error, a line logged on a thread other than the main one, and any
//   line while the main thread runs no event loop are written at once;
// - lines the main thread logs while it handles an event are kept in a small buffer and
//   written in one go when its event loop next waits (or when the buffer is full, or at
//   the next line once the first kept is 100 ms old);
// - a crash or an abort (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes what is kept
//   before the signal goes on to the handler that was installed before this one (the
//   crash capture) or to its default action.
// What is not covered: a main thread that hangs inside an event and is then killed
// (SIGKILL) loses the lines it kept in that event.
class KXULogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    KXULogFileSink(std::string path, std::size_t maxFileSize, std::size_t olderFiles);
    ~KXULogFileSink() override;
    KXULogFileSink(const KXULogFileSink&) = delete;
    KXULogFileSink& operator=(const KXULogFileSink&) = delete;

    // The thread whose event loop writes what is kept, called on that thread (until then
    // every line is written at once).
    void setMainThreadToThisOne();
    // Writes what is kept; what the main thread's event loop calls as it is about to wait.
    void writeKept();
    // Whether some sink keeps lines not yet written: a cheap look for the event loop.
    static bool anythingKept();

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;

private:
    static constexpr std::size_t KeptCapacity = 16 * 1024;
    static constexpr std::chrono::milliseconds MostKeptTime{100};

    void open(bool truncate);
    void rotate();
    void writeKeptLocked();
    void writeKeptOrDrop();
    void writeAll(const char* data, std::size_t length, bool counted);
    friend void writeKeptOnCrash();
    // The crash signals' handler (its frame known by the class's name in a crash report).
    static void onFatalSignal(int signalNumber, siginfo_t* info, void* context);

    std::string m_path;
    std::size_t m_maxFileSize;
    std::size_t m_olderFiles;
    int m_fd = -1;
    std::size_t m_fileSize = 0;     // what is in the file and kept
    std::size_t m_rotationSize = 0; // the size past which the next line rotates
    char m_kept[KeptCapacity];
    std::atomic<std::size_t> m_keptLength{0};
    spdlog::log_clock::time_point m_firstKeptTime;
    QThread* m_mainThread = nullptr; // under mutex_, as is its id
    Qt::HANDLE m_mainThreadId = nullptr;
};
