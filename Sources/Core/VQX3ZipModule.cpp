// The module LorimelZip: libzip's functions that the program uses (VQX3Zip.h).

#include "VQX3Zip.h"

extern "C" __attribute__((visibility("default"))) const VQX3ZipFunctions* lorimelZip() {
    static const VQX3ZipFunctions functions{&zip_open,
                                            &zip_close,
                                            &zip_discard,
                                            &zip_strerror,
                                            &zip_error_init_with_code,
                                            &zip_error_strerror,
                                            &zip_error_fini,
                                            &zip_source_buffer,
                                            &zip_source_free,
                                            &zip_file_add,
                                            &zip_get_num_entries,
                                            &zip_stat_init,
                                            &zip_stat_index,
                                            &zip_file_get_external_attributes,
                                            &zip_fopen_index,
                                            &zip_fread,
                                            &zip_fclose};
    return &functions;
}
