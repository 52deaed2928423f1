/*
 * Runs the settings window, which for now shows the requested category key in a centred label. The
 * window is built hidden and reused by every request. A caller's completion is held in one slot
 * and taken out before it is called, so it runs once: when the window closes, when another request
 * replaces it, or when the controller is destroyed.
 */
#include "VQX3ConfigurationWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/Windows/VQX3WindowIdentifiers.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// The window has no parent and belongs to the unique pointer; the layout and label are its
// children and are deleted with it.
VQX3ConfigurationWindowController::VQX3ConfigurationWindowController() : m_window(std::make_unique<QWidget>()) {
    m_window->setObjectName(VQX3ConfigurationWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3ConfigurationWindow.title", "Settings"));
    m_window->setAccessibleName(m_window->windowTitle());
    m_window->resize(720, 520);
    auto* layout = new QVBoxLayout(m_window.get());
    m_category = new QLabel(m_window.get());
    m_category->setObjectName(QStringLiteral("VQX3ConfigurationWindowCategoryLabel"));
    m_category->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_category);
    m_window->installEventFilter(this);
}

VQX3ConfigurationWindowController::~VQX3ConfigurationWindowController() {
    // The filter goes first, so tearing down the window cannot call back into this object. A
    // caller still waiting is then answered here.
    m_window->removeEventFilter(this);
    if (auto completion = std::exchange(m_completion, {})) {
        completion();
    }
}

void VQX3ConfigurationWindowController::showWindow(const QString& categoryKey, const QString& subcategoryKey,
                                                   std::optional<int> applicationMode,
                                                   std::function<void()> completionHandler) {
    // The mode is used only in this log line, where -1 stands for none given.
    VQX3Log::info("[%@] Showing settings at category %@, subcategory %@, application mode %d", ClassName, categoryKey,
                  subcategoryKey, applicationMode.value_or(-1));
    // A new request replaces the old one, which is answered first.
    if (auto previous = std::exchange(m_completion, std::move(completionHandler))) {
        previous();
    }
    m_categoryKey = categoryKey;
    m_subcategoryKey = subcategoryKey;
    m_category->setText(categoryKey);
    m_category->setAccessibleName(categoryKey);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void VQX3ConfigurationWindowController::close() { m_window->close(); }

QWidget* VQX3ConfigurationWindowController::window() const { return m_window.get(); }

bool VQX3ConfigurationWindowController::isVisible() const { return m_window->isVisible(); }

bool VQX3ConfigurationWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        // Both the user's closing and close() arrive here as a close event. After requests A and
        // B, A was answered when B came, and this answers B.
        if (auto completion = std::exchange(m_completion, {})) {
            completion();
        }
    }
    // The event is only observed; returning false lets the window handle it and really close.
    return false;
}
