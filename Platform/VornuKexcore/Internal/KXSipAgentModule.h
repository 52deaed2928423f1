#pragma once

#include <memory>

class KXCallBackend;
struct KXUserConfiguration;

// The entry of the SIP user agent's module (LorimelSipAgent): makes the agent of the
// configuration into *made. The module links the SIP library; what it uses of the SDK
// stand-in and the platform base it takes from the program that loads it.
using KXSipAgentEntry = void (*)(const KXUserConfiguration& configuration, std::shared_ptr<KXCallBackend>* made);
inline constexpr const char* KXSipAgentEntryName = "lorimelCreateSipCallBackend";
