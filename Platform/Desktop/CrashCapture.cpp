/*
 * Records a crash from inside a signal handler into a small text file, and in a later run turns
 * that file into a CrashReport. enable() opens the file and prepares all the handler needs,
 * because a handler must not allocate or use Qt; onCrashSignal() writes the capture and lets the
 * process die of the same signal. Afterwards pendingCapturePath() finds the file,
 * loadPendingCapture() reads it, parse() trims and resolves its frames, and purgePendingCapture()
 * deletes it. The handler's keys and section marks must stay in step with those parse() looks for.
 */
#include "CrashCapture.h"

#include "Platform/Foundation/SignalSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// The order matters only in that g_previousActions uses the same indexes.
constexpr int CaptureSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t CaptureSignalCount = sizeof(CaptureSignals) / sizeof(CaptureSignals[0]);
// A stack overflow leaves no room on the thread's own stack, so the handler needs another. It has
// to hold the frame array (128 pointers, 1 KiB on 64-bit), the 4 KiB map buffer and what
// backtrace() uses.
constexpr size_t AlternateStackSize = 256 * 1024;
constexpr int MaximumFrames = 128;
// The process id stands between prefix and suffix, as in "capture-1234.pending";
// pendingCapturePath() cuts it out again to see whether the writer still lives.
const QString CapturePrefix = QStringLiteral("capture-");
const QString CaptureSuffix = QStringLiteral(".pending");
// The line break belongs to the mark, so parse() can begin with the line after it.
constexpr char CaptureMagic[] = "LORIMEL-CRASH 1\n";

// Everything the handler touches is made before it can run.
int g_captureFd = -1;
// A plain array, because the path is still needed in the handler and after the program's static
// destructors, where a QString cannot be used.
char g_capturePath[4096] = {};
struct sigaction g_previousActions[CaptureSignalCount] = {};
bool g_enabled = false;
alignas(16) char g_alternateStack[AlternateStackSize];
// Never set back: once the handler has been entered, the process is on its way out.
std::atomic<int> g_inHandler{0};
// Set once a clean exit has removed the empty capture file: a crash after that makes it again.
std::atomic<int> g_captureRemoved{0};
char g_exceptionType[256] = {};
char g_exceptionMessage[1024] = {};
std::atomic<int> g_hasException{0};
// The program's build id (hex) and load address, read when capture is enabled.
char g_buildId[2 * 64 + 1] = {};
unsigned long long g_programLoadAddress = 0;
// Kept apart from the address because 0 is a valid load address, that of a program linked to a
// fixed position.
bool g_hasProgramImage = false;
// Where every signal handler returns to (the C library's signal trampoline), read when
// capture is enabled; 0 where the platform does not tell.
unsigned long long g_signalTrampoline = 0;

// --- async-signal-safe writing: write(2) only, numbers formatted by hand

void writeAll(int fd, const char* data, size_t length) { SignalSafeWrite::writeFully(fd, data, length); }

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Fills the buffer from its end, as the digits come out lowest first: -42 stores '2', '4', then
// '-', and the text starts at the last position written.
void writeDecimal(int fd, long long value) {
    char buffer[32];
    int position = sizeof(buffer);
    const bool negative = value < 0;
    // Negating as unsigned also works for the lowest long long, whose positive value does not fit
    // the signed type.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    // The test comes last so that zero still yields one digit.
    do {
        buffer[--position] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative) {
        buffer[--position] = '-';
    }
    writeAll(fd, buffer + position, sizeof(buffer) - position);
}

// Built backwards like writeDecimal(): 0x1a stores 'a', '1', 'x', '0'. Sixteen digits and the
// prefix fit into the 24 bytes.
void writeHex(int fd, unsigned long long value) {
    char buffer[24];
    int position = sizeof(buffer);
    do {
        buffer[--position] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value > 0);
    buffer[--position] = 'x';
    buffer[--position] = '0';
    writeAll(fd, buffer + position, sizeof(buffer) - position);
}

// Reads the program counter saved when the signal struck. 0 means unknown, and parse() then does
// not search for it.
unsigned long long interruptedInstruction(void* context) {
    if (!context) {
        return 0;
    }
    const auto* ucontext = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<unsigned long long>(ucontext->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<unsigned long long>(ucontext->uc_mcontext.pc);
#else
    (void)ucontext;
    return 0;
#endif
}

// Copies the map in raw blocks; a block may end in the middle of a line, since the next one
// continues it. When the map cannot be opened, the section simply stays empty.
void copyMemoryMap(int fd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(maps, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        writeAll(fd, buffer, static_cast<size_t>(count));
    }
    ::close(maps);
}

// The GNU build id among the notes of a loaded note segment, in hex; false when there is
// none (or it is longer than the buffer).
bool buildIdFromNotes(const char* notes, size_t size, size_t alignment, char* hex, size_t hexSize) {
    // Rounds up to the next multiple, which works only for a power of two: with alignment 4, a
    // length of 5 becomes 8.
    const auto padded = [alignment](size_t length) { return (length + alignment - 1) & ~(alignment - 1); };
    size_t position = 0;
    while (position + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + position, sizeof header);
        // Each note is a header, a name and a description, the last two padded. With 4-byte
        // alignment, a 4-byte name and a 20-byte id, a note at 0 has its name at 12, its
        // description at 16 and its successor at 36.
        const size_t name = position + sizeof header;
        const size_t description = name + padded(header.n_namesz);
        const size_t next = description + padded(header.n_descsz);
        // The first test must precede the subtraction, which would wrap otherwise; the last one
        // makes sure that the loop moves forward.
        if (description > size || header.n_descsz > size - description || next <= position) {
            return false;
        }
        // The length 4 counts the terminating zero of "GNU", which memcmp() compares too.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(notes + name, "GNU", 4) == 0) {
            // Leaves room for the terminator: a 20-byte id needs 41 characters, and 64 bytes are
            // the most that g_buildId can take.
            if (header.n_descsz == 0 || 2 * size_t(header.n_descsz) >= hexSize) {
                return false;
            }
            for (size_t i = 0; i < header.n_descsz; ++i) {
                const auto byte = static_cast<unsigned char>(notes[description + i]);
                hex[2 * i] = "0123456789abcdef"[byte >> 4];
                hex[2 * i + 1] = "0123456789abcdef"[byte & 0xf];
            }
            hex[2 * header.n_descsz] = '\0';
            return true;
        }
        position = next;
    }
    return false;
}

// Callback of dl_iterate_phdr(). Returning 1 ends the iteration after the first object, so no
// library overwrites the program's values.
int readProgramImage(dl_phdr_info* info, size_t, void*) {
    // The first object listed is the program itself.
    g_programLoadAddress = info->dlpi_addr;
    g_hasProgramImage = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        // Addresses in the program headers are relative to the load address. A program can have
        // several note segments, so the search goes on until one holds a build id.
        if (segment.p_type == PT_NOTE &&
            buildIdFromNotes(reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz,
                             segment.p_align == 8 ? 8 : 4, g_buildId, sizeof g_buildId)) {
            break;
        }
    }
    return 1;
}

// Restores the default action and raises the signal again, so that the parent process sees the
// true cause of death. A signal is blocked while its own handler runs; the raised one then takes
// effect when that handler returns.
void dieOfSignal(int signalNumber) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    ::raise(signalNumber);
}

// Writes one "key value" line for each fact, then the frames and the memory map between marks.
// Everything goes straight to the descriptor through the write helpers, with no allocation of its
// own. Without an open file it only passes the signal on.
void onCrashSignal(int signalNumber, siginfo_t* info, void* context) {
    // A crash inside the handler goes straight to the default action.
    if (g_inHandler.exchange(1) != 0) {
        dieOfSignal(signalNumber);
        return;
    }
    int fd = g_captureFd;
    // The old descriptor still works after the file was unlinked, but what it writes could not be
    // found by a later run; hence a new file under the same path.
    if (fd >= 0 && g_captureRemoved.load() != 0) {
        fd = ::open(g_capturePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    if (fd >= 0) {
        struct timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        writeText(fd, CaptureMagic);
        writeText(fd, "time ");
        writeDecimal(fd, now.tv_sec);
        writeText(fd, "\npid ");
        writeDecimal(fd, ::getpid());
        writeText(fd, "\nsignal ");
        writeDecimal(fd, signalNumber);
        writeText(fd, "\ncode ");
        writeDecimal(fd, info ? info->si_code : 0);
        writeText(fd, "\naddress ");
        writeHex(fd, info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
        writeText(fd, "\npc ");
        writeHex(fd, interruptedInstruction(context));
        writeText(fd, "\n");
        if (g_signalTrampoline != 0) {
            writeText(fd, "trampoline ");
            writeHex(fd, g_signalTrampoline);
            writeText(fd, "\n");
        }
        if (g_hasProgramImage) {
            writeText(fd, "load-address ");
            writeHex(fd, g_programLoadAddress);
            writeText(fd, "\n");
        }
        if (g_buildId[0] != '\0') {
            writeText(fd, "build-id ");
            writeText(fd, g_buildId);
            writeText(fd, "\n");
        }
        // The strings are read only when the flag is up, which noteUncaughtException() raises
        // last.
        if (g_hasException.load() != 0) {
            writeText(fd, "exception-type ");
            writeText(fd, g_exceptionType);
            writeText(fd, "\nexception-message ");
            writeText(fd, g_exceptionMessage);
            writeText(fd, "\n");
        }
        writeText(fd, "frames\n");
        void* frames[MaximumFrames];
        // At most 128 frames are kept, counted from the innermost; a deeper stack loses its outer
        // end.
        const int count = ::backtrace(frames, MaximumFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "end-frames\nmaps\n");
        copyMemoryMap(fd);
        // This has to remain the last line written: parse() takes it as the proof that the capture
        // is whole.
        writeText(fd, "end-maps\n");
        ::fsync(fd);
        ::close(fd);
        g_captureFd = -1;
    }
    dieOfSignal(signalNumber);
}

// The end of a clean exit: after main has returned and every exit handler and static
// destructor of the program has run, the capture file is still empty and goes. The shared
// libraries' fini code runs after this, so the handlers stay to the last, and a crash
// there makes the file again by its path.
__attribute__((destructor)) void removeEmptyCaptureAtTheEnd() {
    // With a handler already at work on another thread, the file is no longer empty or about to be
    // filled, and must stay.
    if (g_enabled && g_captureFd >= 0 && g_inHandler.load() == 0) {
        ::unlink(g_capturePath);
        g_captureRemoved.store(1);
    }
}

// Copies as much as fits and always terminates the result, so size must be at least 1. A null text
// gives an empty string.
void copyBounded(char* target, size_t size, const char* text) {
    size_t i = 0;
    for (; text && text[i] != '\0' && i + 1 < size; ++i) {
        // One line per field in the capture.
        target[i] = text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    }
    target[i] = '\0';
}

// A number outside the captured set becomes its plain form, 15 for example "SIG15".
QString signalName(int number) {
    switch (number) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("SIG%1").arg(number);
    }
}

// The SI_ codes mean the same for every signal and are tried first. The others depend on the
// signal: code 1 is SEGV_MAPERR for SIGSEGV but FPE_INTDIV for SIGFPE. An unknown pair comes back
// as the number.
QString signalCodeName(int number, int code) {
    switch (code) {
    case SI_USER:
        return QStringLiteral("SI_USER");
    case SI_KERNEL:
        return QStringLiteral("SI_KERNEL");
    case SI_QUEUE:
        return QStringLiteral("SI_QUEUE");
    case SI_TKILL:
        return QStringLiteral("SI_TKILL");
    default:
        break;
    }
    struct Name {
        int signal;
        int code;
        const char* name;
    };
    static const Name names[] = {
        {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
        {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},    {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
        {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
        {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
        {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},    {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
        {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},
        {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
        {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},    {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},
        {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    };
    for (const Name& name : names) {
        if (name.signal == number && name.code == code) {
            return QString::fromLatin1(name.name);
        }
    }
    return QString::number(code);
}

// A name that is not mangled, such as "main", is returned as it is.
QString demangled(const QString& symbol) {
    int status = 0;
    char* text = abi::__cxa_demangle(symbol.toUtf8().constData(), nullptr, nullptr, &status);
    if (status != 0 || !text) {
        return symbol;
    }
    const QString result = QString::fromUtf8(text);
    // __cxa_demangle() allocates its result with malloc(), so it needs free(), not delete.
    std::free(text);
    return result;
}

// "/path/image(symbol+0x1a) [0x55d0c0a1b2c3]", "/path/image(+0x1a) [0x...]" or "[0x...]".
// Without a symbol, the number is the address less the image's load address.
std::optional<CrashReport::Frame> frameFromLine(const QString& line) {
    // Group 1 is the image path, 2 the symbol, 3 the offset and 4 the address. All before the
    // bracket is optional, which admits a line with a bare address.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:(.*?)\((?:([^+)]*))?(?:\+0x([0-9a-fA-F]+))?\)\s*)?\[0x([0-9a-fA-F]+)\]\s*$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    CrashReport::Frame frame;
    bool ok = false;
    frame.instructionPointer = match.captured(4).toULongLong(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    frame.imagePath = match.captured(1);
    const QString symbol = match.captured(2);
    frame.symbolName = symbol.isEmpty() ? QString() : demangled(symbol);
    // With a symbol, the offset counts from the symbol's start and not the image's, so it is not
    // stored; parse() can work out the image offset from the memory map.
    if (symbol.isEmpty() && match.hasCaptured(3)) {
        frame.imageOffset = match.captured(3).toULongLong(&ok, 16);
        if (!ok) {
            frame.imageOffset.reset();
        }
    }
    return frame;
}

std::optional<CrashReport::Region> regionFromLine(const QString& line) {
    // "55d0c0a00000-55d0c0a21000 r-xp 00001000 08:01 1234   /usr/bin/LorimelApp"
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Only mappings of files are kept. Anonymous memory has no sixth field, and entries such as
    // "[heap]" or "[stack]" do not start with a slash.
    if (fields.size() < 6 || !fields.at(5).startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QStringList range = fields.at(0).split(QLatin1Char('-'));
    if (range.size() != 2) {
        return std::nullopt;
    }
    CrashReport::Region region;
    bool startOk = false;
    bool endOk = false;
    region.start = range.at(0).toULongLong(&startOk, 16);
    region.end = range.at(1).toULongLong(&endOk, 16);
    // A path with spaces was split up above and is joined again here.
    region.path = fields.mid(5).join(QLatin1Char(' '));
    if (!startOk || !endOk) {
        return std::nullopt;
    }
    return region;
}

// Frames of the capture's own machinery (the handler, the terminate handler) and of the
// log's handler that hands the signal on to it say nothing about the crash.
bool isCaptureMachinery(const CrashReport::Frame& frame) {
    // The test is on the demangled name, so a frame without a symbol is kept. The trimming by
    // address in parse() needs no names.
    return frame.symbolName.contains(QLatin1String("CrashCapture")) ||
           frame.symbolName.contains(QLatin1String("VQX3CrashReporter")) ||
           frame.symbolName.contains(QLatin1String("KXULogFileSink"));
}

// The signal trampoline that every handler of the process returns to, as the C library
// installs it with the handler.
unsigned long long installedSignalTrampoline(int signalNumber) {
#if defined(__x86_64__)
    // With no new action given, sigaction() only reports the current one. enable() must therefore
    // install its handler before it calls this.
    struct sigaction installed = {};
    if (::sigaction(signalNumber, nullptr, &installed) == 0) {
        return reinterpret_cast<unsigned long long>(installed.sa_restorer);
    }
#else
    (void)signalNumber;
#endif
    return 0;
}

// Where an image of the memory map was loaded: its lowest mapping, the one of the start
// of its file.
std::optional<quint64> imageLoadAddress(const QList<CrashReport::Region>& regions, const QString& path) {
    // An image has several mappings, one for each range with its own permissions, and the map
    // gives no word on which comes first in the file; so the lowest start is searched for.
    std::optional<quint64> lowest;
    for (const CrashReport::Region& region : regions) {
        if (region.path == path && (!lowest || region.start < *lowest)) {
            lowest = region.start;
        }
    }
    return lowest;
}

} // namespace

// A region's end is exclusive, as in the memory map, where it may be the start of the next one.
// Addresses outside mapped files give an empty string.
QString CrashReport::imagePathForAddress(quint64 address) const {
    for (const Region& region : regions) {
        if (address >= region.start && address < region.end) {
            return region.path;
        }
    }
    return QString();
}

QString CrashReport::formattedText() const {
    QString text;
    text += QStringLiteral("Process:           %1 [%2]\n").arg(processPath).arg(processId);
    text += QStringLiteral("Date/Time:         %1\n").arg(timestamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")));
    if (hasSignal) {
        text += QStringLiteral("Exception Type:    %1 (%2)\n").arg(signalName, signalCode);
        text += QStringLiteral("Exception Address: 0x%1\n").arg(faultAddress, 16, 16, QLatin1Char('0'));
    }
    if (hasException) {
        // Both texts go into a single arg() call, so that a "%2" within the exception's name is
        // not taken for a place marker.
        text += QStringLiteral("Uncaught Exception: %1: %2\n").arg(exceptionName, exceptionReason);
    }
    for (qsizetype t = 0; t < threads.size(); ++t) {
        const Thread& thread = threads.at(t);
        text += QStringLiteral("\nThread %1%2:\n").arg(t).arg(thread.crashed ? QStringLiteral(" Crashed") : QString());
        for (qsizetype i = 0; i < thread.frames.size(); ++i) {
            const Frame& frame = thread.frames.at(i);
            // Negative field widths pad on the right, which lines up the columns for short image
            // names.
            text += QStringLiteral("%1  %2  0x%3  %4%5\n")
                        .arg(i, -3)
                        .arg(QFileInfo(frame.imagePath).fileName(), -30)
                        .arg(frame.instructionPointer, 16, 16, QLatin1Char('0'))
                        .arg(frame.symbolName.isEmpty() ? QStringLiteral("???") : frame.symbolName)
                        .arg(frame.imageOffset ? QStringLiteral(" (+0x%1)").arg(*frame.imageOffset, 0, 16) : QString());
        }
    }
    text += QStringLiteral("\nBinary Images:\n");
    QStringList seen;
    for (const Region& region : regions) {
        // Lists each image once, with the start of its first region; the kernel orders the map by
        // address, so that is its lowest mapping.
        if (seen.contains(region.path)) {
            continue;
        }
        seen << region.path;
        const bool program = region.path == processPath && !processBuildId.isEmpty();
        text += QStringLiteral("0x%1  %2%3\n")
                    .arg(region.start, 16, 16, QLatin1Char('0'))
                    .arg(region.path, program ? QStringLiteral("  <%1>").arg(processBuildId) : QString());
    }
    return text;
}

namespace CrashCapture {

// Prepares the file, the program's data, the unwinder and the alternate stack before it installs a
// handler, and sets g_captureFd last: a crash in between ends the process without writing. On
// failure the file is deleted again and handlers already replaced are put back. Once enabled, a
// further call returns true and keeps the first file, whatever the folder.
bool enable(const QString& folder, QString* errorMessage) {
    if (g_enabled) {
        return true;
    }
    if (!QDir().mkpath(folder)) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("Cannot create the capture folder %1").arg(folder);
        }
        return false;
    }
    const QByteArray path =
        QFile::encodeName(QDir(folder).filePath(CapturePrefix + QString::number(::getpid()) + CaptureSuffix));
    // The terminator needs a byte too, so 4095 is the longest path that fits.
    if (static_cast<size_t>(path.size()) >= sizeof(g_capturePath)) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("The capture folder's path is too long");
        }
        return false;
    }
    // Only the owner may read the file, programs started by this one do not inherit it, and a
    // leftover of an earlier process with the same id is emptied.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("Cannot open %1: %2")
                                .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno)));
        }
        return false;
    }
    std::memcpy(g_capturePath, path.constData(), static_cast<size_t>(path.size()) + 1);
    dl_iterate_phdr(readProgramImage, nullptr);
    // The first backtrace loads the unwinder; the handler must not be the one to do it.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = AlternateStackSize;
    stack.ss_flags = 0;
    // This applies to the calling thread alone; other threads do not get this stack from the call.
    if (::sigaltstack(&stack, nullptr) != 0) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("Cannot set the alternate signal stack: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        ::close(fd);
        ::unlink(g_capturePath);
        return false;
    }
    struct sigaction action = {};
    action.sa_sigaction = onCrashSignal;
    sigemptyset(&action.sa_mask);
    // SA_SIGINFO supplies the fault address and the interrupted context; SA_ONSTACK runs the
    // handler on the alternate stack where the thread has one.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < CaptureSignalCount; ++i) {
        if (::sigaction(CaptureSignals[i], &action, &g_previousActions[i]) != 0) {
            if (errorMessage) {
                *errorMessage = QStringLiteral("Cannot install the handler of %1").arg(signalName(CaptureSignals[i]));
            }
            // Puts back what was replaced so far: if the third signal fails, the first two get
            // their earlier actions.
            for (size_t j = 0; j < i; ++j) {
                ::sigaction(CaptureSignals[j], &g_previousActions[j], nullptr);
            }
            ::close(fd);
            ::unlink(g_capturePath);
            return false;
        }
    }
    g_signalTrampoline = installedSignalTrampoline(CaptureSignals[0]);
    g_captureFd = fd;
    g_captureRemoved.store(0);
    g_enabled = true;
    return true;
}

bool isEnabled() { return g_enabled; }

// The handlers go before the descriptor, so that a crash in between does not write to a closed
// file. The actions put back are those found by enable(), replacing any that were installed since.
void disable() {
    if (!g_enabled) {
        return;
    }
    for (size_t i = 0; i < CaptureSignalCount; ++i) {
        ::sigaction(CaptureSignals[i], &g_previousActions[i], nullptr);
    }
    if (g_captureFd >= 0) {
        ::close(g_captureFd);
        g_captureFd = -1;
        ::unlink(g_capturePath);
    }
    g_enabled = false;
}

// Has to be called before the process aborts, so that the handler can add the exception to the
// capture. The flag is raised after both texts are complete; a later call overwrites them.
void noteUncaughtException(const char* typeName, const char* message) {
    copyBounded(g_exceptionType, sizeof(g_exceptionType), typeName);
    copyBounded(g_exceptionMessage, sizeof(g_exceptionMessage), message);
    g_hasException.store(1);
}

// Returns the oldest capture left by a process that is gone, or a null string. It also tidies up:
// the empty files of dead processes are removed on the way.
QString pendingCapturePath(const QString& folder) {
    const QFileInfoList files = QDir(folder).entryInfoList({CapturePrefix + QStringLiteral("*") + CaptureSuffix},
                                                           QDir::Files, QDir::Time | QDir::Reversed);
    QString oldest;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        bool ok = false;
        const qint64 pid =
            name.mid(CapturePrefix.size(), name.size() - CapturePrefix.size() - CaptureSuffix.size()).toLongLong(&ok);
        // Signal 0 sends nothing and only tests for the process. ESRCH alone means that it is
        // gone; a refusal for lack of permission means that it lives, and its file is left alone.
        const bool gone = ok && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (!gone) {
            continue;
        }
        // An empty file belongs to a process that ended without a captured crash and without
        // removing it.
        if (file.size() == 0) {
            QFile::remove(file.absoluteFilePath());
        } else if (oldest.isEmpty()) {
            oldest = file.absoluteFilePath();
        }
    }
    return oldest;
}

// An empty file gives an empty array, not nullopt; parse() then rejects it for want of the opening
// mark.
std::optional<QByteArray> loadPendingCapture(const QString& path, QString* errorMessage) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage) {
            *errorMessage = file.errorString();
        }
        return std::nullopt;
    }
    return file.readAll();
}

// Until this succeeds, pendingCapturePath() can return the same file again, so it belongs after
// the report has been dealt with.
bool purgePendingCapture(const QString& path, QString* errorMessage) {
    QFile file(path);
    if (!file.remove()) {
        if (errorMessage) {
            *errorMessage = file.errorString();
        }
        return false;
    }
    return true;
}

// Reads the capture line by line in three states: header lines, frames and the memory map. Each
// end mark leads back to the header state, where the next section's opening line is recognised.
// Unknown keys and unreadable section lines are skipped, so one damaged line does not cost the
// whole report.
std::optional<CrashReport> parse(const QByteArray& data, QString* errorMessage) {
    if (!data.startsWith(CaptureMagic)) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("Not a crash capture");
        }
        return std::nullopt;
    }
    CrashReport report;
    CrashReport::Thread thread;
    thread.crashed = true;
    quint64 interrupted = 0;
    quint64 trampoline = 0;
    std::optional<quint64> programLoadAddress;
    int signalNumber = 0;
    int code = 0;
    bool complete = false;
    enum class Section { Header, Frames, Maps } section = Section::Header;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        if (section == Section::Frames) {
            if (line == QLatin1String("end-frames")) {
                section = Section::Header;
            } else if (auto frame = frameFromLine(line)) {
                thread.frames << *frame;
            }
            continue;
        }
        if (section == Section::Maps) {
            if (line == QLatin1String("end-maps")) {
                section = Section::Header;
                complete = true;
            } else if (auto region = regionFromLine(line)) {
                report.regions << *region;
            }
            continue;
        }
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        // The value is all that follows the first space, so an exception message keeps its own
        // spaces.
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == QLatin1String("frames")) {
            section = Section::Frames;
        } else if (key == QLatin1String("maps")) {
            section = Section::Maps;
        } else if (key == QLatin1String("time")) {
            report.timestamp = QDateTime::fromSecsSinceEpoch(value.toLongLong());
        } else if (key == QLatin1String("pid")) {
            report.processId = value.toLongLong();
        } else if (key == QLatin1String("signal")) {
            // A signal number that cannot be read leaves hasSignal false, just as a missing line
            // does, and the capture is rejected below.
            signalNumber = value.toInt(&report.hasSignal);
        } else if (key == QLatin1String("code")) {
            code = value.toInt();
        } else if (key == QLatin1String("address")) {
            report.faultAddress = value.toULongLong(nullptr, 16);
        } else if (key == QLatin1String("pc")) {
            interrupted = value.toULongLong(nullptr, 16);
        } else if (key == QLatin1String("trampoline")) {
            trampoline = value.toULongLong(nullptr, 16);
        } else if (key == QLatin1String("load-address")) {
            bool ok = false;
            programLoadAddress = value.toULongLong(&ok, 16);
            if (!ok) {
                programLoadAddress.reset();
            }
        } else if (key == QLatin1String("build-id")) {
            report.processBuildId = value.trimmed();
        } else if (key == QLatin1String("exception-type")) {
            report.hasException = true;
            report.exceptionName = value;
        } else if (key == QLatin1String("exception-message")) {
            report.exceptionReason = value;
        }
    }
    // The timestamp stays invalid when no "time" line was read. Time and signal come early in the
    // file, so a capture lacking them broke off almost at once.
    if (!report.timestamp.isValid() || !report.hasSignal) {
        if (errorMessage) {
            *errorMessage = QStringLiteral("The crash capture is incomplete");
        }
        return std::nullopt;
    }
    // A partial map could assign addresses wrongly, so none is used. The process path then stays
    // empty, and the frames keep the path and offset of their own lines.
    if (!complete) {
        // A capture cut short still names the signal; its frames may be partial.
        report.regions.clear();
    }
    report.signalName = signalName(signalNumber);
    report.signalCode = signalCodeName(signalNumber, code);
    // The frames above the interrupted instruction are the handlers' own (the capture's,
    // and the log's that handed the signal on). Where that instruction is not among them
    // (a jump to an address without code), the handlers' frames end at the signal
    // trampoline they return to.
    const auto frameAt = [&](quint64 address) {
        return std::find_if(thread.frames.begin(), thread.frames.end(),
                            [&](const CrashReport::Frame& frame) { return frame.instructionPointer == address; });
    };
    // A value of 0 means that the address was not recorded and must not match a frame.
    if (const auto interruptedFrame = frameAt(interrupted);
        interrupted != 0 && interruptedFrame != thread.frames.end()) {
        // The interrupted frame itself stays as the new first one: handler, trampoline, crash,
        // main becomes crash, main.
        thread.frames.erase(thread.frames.begin(), interruptedFrame);
    } else if (const auto trampolineFrame = frameAt(trampoline);
               trampoline != 0 && trampolineFrame != thread.frames.end()) {
        // Here the trampoline goes as well, since it belongs to the signal's delivery.
        thread.frames.erase(thread.frames.begin(), trampolineFrame + 1);
    }
    // Still needed after the cut: on an abort, a terminate handler lies further out than the
    // interrupted instruction, where trimming by address does not reach.
    thread.frames.erase(std::remove_if(thread.frames.begin(), thread.frames.end(), isCaptureMachinery),
                        thread.frames.end());
    if (!report.regions.isEmpty()) {
        // Takes the first file in the map for the program, which relies on the program lying
        // lowest in memory.
        report.processPath = report.regions.first().path;
    }
    for (CrashReport::Frame& frame : thread.frames) {
        const QString mapped = report.imagePathForAddress(frame.instructionPointer);
        // An address outside the known regions keeps the path and offset from its own line.
        if (mapped.isEmpty()) {
            continue;
        }
        frame.imagePath = mapped;
        // The program's recorded load address holds whatever kind of program it is; for
        // another image without an offset in its line, where the start of its file was
        // mapped.
        std::optional<quint64> loaded;
        // The recorded address replaces even an offset read from the line. When it is 0, the
        // offset equals the address itself.
        if (mapped == report.processPath && programLoadAddress) {
            loaded = programLoadAddress;
        } else if (!frame.imageOffset) {
            loaded = imageLoadAddress(report.regions, mapped);
        }
        // An address of 0x55d0c0a1b2c3 in an image loaded at 0x55d0c0a00000 has the offset
        // 0x1b2c3. The test keeps the unsigned subtraction from wrapping.
        if (loaded && frame.instructionPointer >= *loaded) {
            frame.imageOffset = frame.instructionPointer - *loaded;
        }
    }
    // The handler records only the thread it runs on, so the report holds this one thread.
    report.threads << thread;
    return report;
}

} // namespace CrashCapture
