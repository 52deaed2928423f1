#pragma once

// Where a service's credentials row stands.
enum class VQX3CredentialState : int {
    Connected = 0,
    Idle = 1,
    CredentialsRequired = 2,
    Rejected = 3,
    ReadyToConnect = 4,
};
