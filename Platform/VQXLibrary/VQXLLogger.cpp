#include "VQXLLogger.h"

#include "Platform/KXU/KXULogger.h"

bool VQXLLogger::initializeWithConfiguration(const KXULogConfiguration& configuration) {
    return KXULoggerFactory::configure(configuration);
}
