#pragma once

// What went wrong with a certificate, as error texts and notifications classify it.
enum class VQX3CertificateErrorType : int {
    Expired = 0,
    Missing = 1,
    Revoked = 2,
    Problem = 3,
};

// The services whose certificates are validated.
enum class VQX3CertificateErrorSource : int {
    SIP = 0,        // phone service
    QVJ = 1,        // presence
    WUVO = 2,       // device service
    Portal = 3,     // video-meeting portal
    EWS = 4,        // Exchange calendar
    QIB = 5,        // multimedia messaging
    SBC = 6,        // remote access
    QDZ = 7,        // conferencing
    AutoConfig = 8, // automatic configuration
    Cloud = 9,      // cloud services
};
