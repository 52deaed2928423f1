#include "VQX3WebView.h"

#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <QLibrary>

// Where the build put the browser module (written by the build).
extern const char lorimelWebEngineModulePath[];

namespace {

const QString ClassName = QStringLiteral("VQX3WebView");

struct Engine {
    QLibrary library;
    VQX3WebViewFactory factory = nullptr;
    bool tried = false;
};

Engine& engine() {
    static Engine instance;
    return instance;
}

QStringList candidates() {
    return programModuleCandidates(QStringLiteral("LorimelWebEngine"), QString::fromUtf8(lorimelWebEngineModulePath));
}

} // namespace

VQX3WebView* VQX3WebView::create(QWidget* parent) {
    Engine& loaded = engine();
    if (!loaded.tried) {
        loaded.tried = true;
        for (const QString& path : candidates()) {
            loaded.library.setFileName(path);
            if (loaded.library.load()) {
                loaded.factory = reinterpret_cast<VQX3WebViewFactory>(loaded.library.resolve("lorimelCreateWebView"));
                if (loaded.factory) {
                    VQX3Log::info("[%@] Browser engine loaded from %@", ClassName, loaded.library.fileName());
                    break;
                }
                loaded.library.unload();
            }
        }
        if (!loaded.factory) {
            VQX3Log::error("[%@] Could not load the browser engine: %@", ClassName, loaded.library.errorString());
        }
    }
    return loaded.factory ? loaded.factory(parent) : nullptr;
}

bool VQX3WebView::engineLoaded() { return engine().factory != nullptr; }
