#include "VQX3TooltipHandler.h"

#include "VQX3TooltipWindow.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// Closed bubbles, kept for the next tooltip of any handler. A bubble is a window of its
// own, and making one (with its native window) for every tooltip costs more than
// showing a kept one again. A kept bubble is closed and empty, as a new one is; the
// ones beyond the few kept, and all of them when the application goes, are deleted.
class BubblePool {
public:
    static VQX3TooltipWindow* take() {
        auto& kept = bubbles();
        while (!kept.empty()) {
            QPointer<VQX3TooltipWindow> bubble = kept.back();
            kept.pop_back();
            if (bubble) {
                return bubble;
            }
        }
        return nullptr;
    }

    // Takes a bubble its handler has let go of, once control is back in the event loop
    // (it may be let go of from inside its own closing).
    static void give(VQX3TooltipWindow* bubble) {
        QPointer<VQX3TooltipWindow> guard(bubble);
        QMetaObject::invokeMethod(
            bubble,
            [guard] {
                if (!guard) {
                    return;
                }
                auto& kept = bubbles();
                if (guard->isVisible() || kept.size() >= Kept || !QCoreApplication::instance()) {
                    guard->deleteLater();
                    return;
                }
                guard->dropContent();
                watchApplication();
                kept.push_back(guard);
            },
            Qt::QueuedConnection);
    }

private:
    static constexpr std::size_t Kept = 2;

    static std::vector<QPointer<VQX3TooltipWindow>>& bubbles() {
        static std::vector<QPointer<VQX3TooltipWindow>> kept;
        return kept;
    }

    // The kept bubbles go at the start of the application's end, while widgets can
    // still be deleted.
    static void watchApplication() {
        static QCoreApplication* watched = nullptr;
        if (watched == QCoreApplication::instance()) {
            return;
        }
        watched = QCoreApplication::instance();
        qAddPostRoutine([] {
            for (const auto& bubble : std::exchange(bubbles(), {})) {
                delete bubble.data();
            }
            watched = nullptr;
        });
    }
};
} // namespace

// Drops the bubble whenever it closes; outlived by nothing that calls it.
class VQX3TooltipHandler::PopoverDelegate : public VQX3PopoverDelegate {
public:
    explicit PopoverDelegate(VQX3TooltipHandler* owner) : m_owner(owner) {}
    void popoverDidCloseByUserInteraction(VQX3Popover*) override {
        if (m_owner) {
            m_owner->setTooltipWindow(nullptr);
        }
    }
    void detach() { m_owner = nullptr; }

private:
    VQX3TooltipHandler* m_owner;
};

VQX3TooltipHandler::VQX3TooltipHandler()
    : m_alive(std::make_shared<int>(0)), m_popoverDelegate(std::make_shared<PopoverDelegate>(this)) {}

VQX3TooltipHandler::~VQX3TooltipHandler() {
    m_popoverDelegate->detach();
    if (m_timer) {
        m_timer->cancel();
    }
    if (auto* window = tooltipWindow()) {
        window->setPopoverDelegate({});
        window->hide();
    }
}

void VQX3TooltipHandler::installAsToolkitPresenter() {
    VQX3TooltipPresenter::setFactory([] { return std::make_shared<VQX3TooltipHandler>(); });
}

void VQX3TooltipHandler::showTooltipForView(QWidget* view, const QRectF& rect, const QString& message, double delay) {
    if (m_timer) {
        m_timer->cancel();
    }
    std::weak_ptr<int> alive = m_alive;
    QPointer<QWidget> target = view;
    m_timer = Clock::current().schedule(delay, false, [this, alive, target, rect, message] {
        if (alive.expired() || !target) {
            return;
        }
        show(target, rect.isNull() ? QRectF(target->rect()) : rect, message);
    });
}

void VQX3TooltipHandler::cancelCurrentTooltip() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    if (auto* window = tooltipWindow()) {
        window->close();
    }
}

bool VQX3TooltipHandler::isTooltipPending() const { return m_timer && m_timer->isActive(); }

bool VQX3TooltipHandler::isTooltipShown() const { return m_window && m_window->isVisible(); }

QString VQX3TooltipHandler::shownMessage() const {
    return isTooltipShown() && m_label ? tooltipLabel()->text() : QString();
}

VQX3TooltipWindow* VQX3TooltipHandler::tooltipWindow() const { return static_cast<VQX3TooltipWindow*>(m_window.get()); }

QLabel* VQX3TooltipHandler::tooltipLabel() const { return static_cast<QLabel*>(m_label.data()); }

void VQX3TooltipHandler::setTooltipWindow(VQX3TooltipWindow* window) {
    if (tooltipWindow() == window) {
        return;
    }
    if (auto* old = tooltipWindow()) {
        // Dropped from inside its own closing: it is kept for a later tooltip once that
        // has returned.
        old->setPopoverDelegate({});
        BubblePool::give(static_cast<VQX3TooltipWindow*>(m_window.release()));
    }
    m_window.reset(window);
}

VQX3TooltipWindow* VQX3TooltipHandler::loadedTooltipWindow() {
    if (!m_window) {
        auto* window = BubblePool::take();
        if (!window) {
            window = new VQX3TooltipWindow;
        }
        window->setPopoverDelegate(m_popoverDelegate);
        setTooltipWindow(window);
    }
    return tooltipWindow();
}

namespace {
// The room between the bubble's edge and its text.
constexpr int TextInsetX = 7;
constexpr int TextInsetY = 3;
} // namespace

void VQX3TooltipHandler::show(QWidget* view, const QRectF& rect, const QString& message) {
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    const QFontMetricsF metrics(font);
    auto* field = new QLabel;
    field->setFont(font);
    field->setText(message);
    field->setTextFormat(Qt::PlainText);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    field->setAlignment(Qt::AlignCenter);
    // The bubble's own text colour (light text on it read as selected text), with the
    // room a tooltip leaves around its text; a maximum width is the text's.
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    field->setPalette(palette);
    field->setContentsMargins(TextInsetX, TextInsetY, TextInsetX, TextInsetY);
    const QSizeF insets(2 * TextInsetX, 2 * TextInsetY);
    QSizeF size = QSizeF(std::ceil(metrics.horizontalAdvance(message)) + 2, std::ceil(metrics.height())) + insets;
    if (m_maxWidth > 0) {
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, m_maxWidth, FLT_MAX), Qt::AlignCenter | Qt::TextWordWrap, message);
        field->setWordWrap(true);
        size = QSizeF(std::min(m_maxWidth, std::ceil(bounds.width()) + 2), std::ceil(bounds.height())) + insets;
    }
    field->resize(size.toSize());
    VQX3TooltipWindow* window = loadedTooltipWindow();
    window->setSubViewController(field);
    m_label = field;
    window->showRelativeToRect(rect, view);
}
