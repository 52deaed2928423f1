#include "VQX3ConnectionHosts.h"

#include "VQX3InstalledAnswers.h"

#include <utility>

namespace VQX3ConnectionHosts {

CallFeatures& callFeatures() { return VQX3InstalledAnswers::current<CallFeatures, NeutralCallFeatures>(); }
CallLog& callLog() { return VQX3InstalledAnswers::current<CallLog, NeutralCallLog>(); }
Portal& portal() { return VQX3InstalledAnswers::current<Portal, NeutralPortal>(); }
Messaging& messaging() { return VQX3InstalledAnswers::current<Messaging, NeutralMessaging>(); }
SignedInUser& signedInUser() { return VQX3InstalledAnswers::current<SignedInUser, NeutralSignedInUser>(); }
HeadsetVendorApp& headsetVendorApp() {
    return VQX3InstalledAnswers::current<HeadsetVendorApp, NeutralHeadsetVendorApp>();
}

std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<CallLog> install(std::shared_ptr<CallLog> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Portal> install(std::shared_ptr<Portal> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<SignedInUser> install(std::shared_ptr<SignedInUser> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<HeadsetVendorApp> install(std::shared_ptr<HeadsetVendorApp> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3ConnectionHosts
