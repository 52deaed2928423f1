#pragma once

#include <QString>

#include <zip.h>

// libzip, which reads and writes the archives (a problem report, a portal's branding),
// links OpenSSL's libcrypto for encrypted archives: some four thousand symbols that the
// loader would bind at every start, before the first window, which touches no archive.
// The functions used live in a module, LorimelZip, loaded the first time an archive is
// opened, on the worker that opens it.
struct VQX3ZipFunctions {
    decltype(&::zip_open) open;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
};

// The module's one exported function.
using VQX3ZipEntryFunction = const VQX3ZipFunctions* (*)();
inline constexpr char VQX3ZipEntryName[] = "lorimelZip";

namespace VQX3Zip {
// The functions, the module loaded at the first call (blocking: off the main thread);
// nullptr with the reason when it cannot be.
const VQX3ZipFunctions* functions(QString* failure = nullptr);
// The functions once functions() has answered them.
const VQX3ZipFunctions& loaded();
} // namespace VQX3Zip
