#pragma once

#include "Platform/Foundation/Dispatch.h"

#include <QString>

#include <functional>

// Where the client library keeps its files, under the application's data folder.
namespace VQXLStoragePaths {

QString dataFolder();
bool ensureDataFolder();
QString configurationFilePath();
QString identitiesFolder();

} // namespace VQXLStoragePaths

// Runs the work later on the main thread; an empty function is skipped.
inline void dispatchMainLater(std::function<void()> work) {
    if (work) {
        dispatchMain(std::move(work));
    }
}
