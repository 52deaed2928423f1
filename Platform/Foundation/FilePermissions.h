#pragma once

#include <QString>
#include <QStringList>

// What the program keeps under the user's home (call history, logs, settings, the
// provisioned configuration) is the user's alone: its folders 0700, its files 0600.
namespace FilePermissions {

// Makes every file and folder the process creates from now on private to the user
// (umask 077). Each program calls it first thing in main; what other programs must
// read (desktop and autostart entries) is given its mode explicitly where it is written.
void restrictNewFiles();

// Folders to 0700 and files to 0600 in each of `folders`, at any depth, and each of
// `files`. Symbolic links are neither followed nor changed, nor is a folder that is one;
// nothing outside the folders is touched. Answers how many modes were changed.
int tighten(const QStringList& folders, const QStringList& files = {});

// The running program's own storage under the home folder, from its application name
// and bundle identifier: its data, configuration and cache folders, its support folder
// in the data root and its defaults file in the configuration root. Folders shared with
// other programs (the roots themselves, "applications", "autostart") are not among them.
QStringList applicationFolders();
QStringList applicationFiles();

// tighten(applicationFolders(), applicationFiles() + extraFiles): run once at start.
int tightenApplicationStorage(const QStringList& extraFiles = {});

} // namespace FilePermissions
