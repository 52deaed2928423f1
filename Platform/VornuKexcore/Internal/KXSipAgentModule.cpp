#include "KXSipAgentModule.h"

#include "KXSipCallBackend.h"

extern "C" __attribute__((visibility("default"))) void
lorimelCreateSipCallBackend(const KXUserConfiguration& configuration, std::shared_ptr<KXCallBackend>* made) {
    *made = KXSipCallBackend::create(configuration);
}
