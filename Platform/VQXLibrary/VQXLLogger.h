#pragma once

class KXULogConfiguration;

// The client library's logging, started once before any other call.
class VQXLLogger {
public:
    static bool initializeWithConfiguration(const KXULogConfiguration& configuration);
};
