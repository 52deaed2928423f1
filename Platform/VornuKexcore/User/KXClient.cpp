#include "KXClient.h"

#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"

std::shared_ptr<KXMediaServicesInstance> KXClient::mediaServices() const {
    return KXMediaServicesInstance::sharedInstance();
}
