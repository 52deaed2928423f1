#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

// An embedded web page. The browser engine is large (its own process, tens of
// megabytes mapped), so it is not linked into the program: the first page created
// loads it, and a run that never shows a web page never maps it.
//
// Every page keeps nothing on disk (cache in memory, no persistent cookies) in a
// profile of its own, so pages never share sessions. Certificate verification stays on:
// a certificate error is offered to `acceptCertificate`, and refused when it says no
// (or when it is not set).
class VQX3WebView : public QWidget {
public:
    using QWidget::QWidget;
    ~VQX3WebView() override = default;

    // Offered every navigation (of every frame) before it goes out; false cancels it.
    std::function<bool(const QUrl&)> acceptNavigation;
    // Offered the chain of a certificate the engine does not trust; true takes it.
    std::function<bool(const QUrl&, const QList<QSslCertificate>&, const QString& description)> acceptCertificate;
    std::function<void()> loadStarted;
    std::function<void(bool succeeded)> loadFinished;
    std::function<void(const QUrl&)> urlChanged;
    // A page that could not be loaded (not an error page the server sent).
    std::function<void(const QString& description, bool hostNotFound)> loadFailed;

    virtual void load(const QUrl& url) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    // Runs a script in the page; the result comes back on the main thread.
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> result) = 0;

    // A new page, loading the browser engine on first use; nullptr (and logged) when
    // the engine cannot be loaded.
    static VQX3WebView* create(QWidget* parent = nullptr);
    // Whether the engine has been loaded into this process.
    static bool engineLoaded();
};

// The entry point the engine module exports.
extern "C" {
using VQX3WebViewFactory = VQX3WebView* (*)(QWidget* parent);
}
