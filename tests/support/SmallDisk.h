#pragma once

#include <QString>

// A small file system (or a read-only file) for tests of what the program does when the disk is full. The
// test runs itself again inside a private user and mount namespace (`unshare`), where
// it may mount a tmpfs of a few kilobytes over a folder of its private HOME:
//
//     if (!SmallDisk::inside()) {
//         SmallDisk::runCurrentTestInside();
//         return;
//     }
//     SmallDisk disk(folder, 64);
//
// Where no such namespace can be made, the test is skipped with a message.
class SmallDisk {
public:
    static bool inside();
    static void runCurrentTestInside();

    // Mounts a fresh tmpfs of that size over the folder (made when missing); inside only.
    SmallDisk(const QString& folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Makes the file read-only in place (a read-only bind mount of it over itself), for
    // the owner and root too, while its folder stays writable; inside only.
    static bool makeReadOnly(const QString& file, QString* error);
    static void makeWritableAgain(const QString& file);

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }

    // Takes every free byte with a file of its own; free() gives them back.
    void fill();
    void free();

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_error;
};
