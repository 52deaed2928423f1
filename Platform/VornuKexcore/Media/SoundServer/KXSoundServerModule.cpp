// The sound server's module: everything of the program that runs the sound server's
// client library. It binds to nothing of the program but Qt's core.
#include "KXSoundServerWatches.h"

extern "C" __attribute__((visibility("default"))) const KXSoundServer::Entry* lorimelSoundServer() {
    static const KXSoundServer::Entry entry{&KXSoundServerWatches::devices, &KXSoundServerWatches::mixer};
    return &entry;
}
