#include "VQX3NSViewExtension.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <cmath>

namespace VQX3NSViewExtension {

namespace {
bool onMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

QGridLayout* gridOf(QWidget* parent, int offset) {
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    if (!grid && !parent->layout()) {
        grid = new QGridLayout(parent);
        grid->setContentsMargins(offset, offset, offset, offset);
        grid->setSpacing(0);
    }
    return grid;
}

// Follows the parent's size and places the view at the stored ratio.
class AspectRatioFitter : public QObject {
public:
    explicit AspectRatioFitter(QWidget* view) : QObject(view), m_view(view) {
        setObjectName(FitterName);
        view->parentWidget()->installEventFilter(this);
    }
    inline static const QString FitterName = QStringLiteral("VQX3AutomationAspectRatioFitterIdentifier");

    void setContent(const QSizeF& content) {
        const float ratio = roundedRatio(content.width() / content.height());
        if (std::abs(ratio - m_ratio) > 0.001f) {
            VQX3Log::debug("[%@] change aspect ratio: %.3f %.3f", ClassName, double(m_ratio), double(ratio));
            m_ratio = ratio;
            m_content = content;
        }
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_view->parentWidget() && event->type() == QEvent::Resize) {
            place();
        }
        return false;
    }

private:
    void place() {
        QWidget* parent = m_view->parentWidget();
        if (!parent) {
            return;
        }
        const auto fit = aspectFit(m_content, parent->size());
        if (!fit) {
            return;
        }
        if (!m_arrangement || *m_arrangement != fit->arrangement) {
            VQX3Log::debug(fit->arrangement == VQX3AspectArrangement::Tall ? "[%@] change layout to portrait"
                                                                           : "[%@] change layout to landscape",
                           ClassName);
            m_arrangement = fit->arrangement;
        }
        m_view->setGeometry(fit->frame.toRect());
    }

    QWidget* m_view;
    float m_ratio = 0;
    QSizeF m_content;
    std::optional<VQX3AspectArrangement> m_arrangement;
};
} // namespace

void fitView(QWidget* view, int offset) {
    if (!view) {
        return;
    }
    if (!onMainThread()) {
        QPointer<QWidget> guard(view);
        dispatchMain([guard, offset] { fitView(guard.data(), offset); });
        return;
    }
    QWidget* parent = view->parentWidget();
    if (!parent) {
        return;
    }
    if (QGridLayout* grid = gridOf(parent, offset)) {
        grid->addWidget(view, 0, 0);
    }
}

void centerView(QWidget* view) {
    if (!view || !view->parentWidget()) {
        return;
    }
    if (QGridLayout* grid = gridOf(view->parentWidget(), 0)) {
        grid->addWidget(view, 0, 0, Qt::AlignCenter);
    }
}

float roundedRatio(double ratio) { return std::round(float(ratio * 100.0)) / 100.0f; }

std::optional<VQX3AspectFit> aspectFit(const QSizeF& content, const QSizeF& container) {
    if (content.height() == 0 || container.height() == 0) {
        return std::nullopt;
    }
    const float r = roundedRatio(content.width() / content.height());
    const float s = roundedRatio(container.width() / container.height());
    if (r <= 0) {
        return std::nullopt;
    }
    if (s > r) {
        const double width = container.height() * r;
        return VQX3AspectFit{r, VQX3AspectArrangement::Tall,
                             QRectF((container.width() - width) / 2, 0, width, container.height())};
    }
    const double height = container.width() / r;
    return VQX3AspectFit{r, VQX3AspectArrangement::Wide,
                         QRectF(0, (container.height() - height) / 2, container.width(), height)};
}

void fitViewAndKeepAspectRatio(QWidget* view, const QSizeF& content) {
    if (!view || content.height() == 0) {
        return;
    }
    if (!onMainThread()) {
        QPointer<QWidget> guard(view);
        dispatchMain([guard, content] { fitViewAndKeepAspectRatio(guard.data(), content); });
        return;
    }
    if (!view->parentWidget()) {
        return;
    }
    auto* fitter = static_cast<AspectRatioFitter*>(
        view->findChild<QObject*>(AspectRatioFitter::FitterName, Qt::FindDirectChildrenOnly));
    if (!fitter) {
        fitter = new AspectRatioFitter(view);
    }
    fitter->setContent(content);
}

QImage imageRepresentation(QWidget* view) {
    if (!view) {
        return {};
    }
    const bool hidden = view->isHidden();
    view->setAttribute(Qt::WA_DontShowOnScreen, hidden);
    if (hidden) {
        view->show();
    }
    const QImage image = view->grab().toImage();
    if (hidden) {
        view->hide();
        view->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return image;
}

void layoutSubtreeIfNeeded(QWidget* view) {
    // Bottom up: the layout of each parent asks its own parent's in turn.
    for (QWidget* widget = view; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
    }
}

void removeAllSubviews(QWidget* view) {
    if (!view) {
        return;
    }
    // Over a copy of the child list, so none is skipped while they leave.
    const QList<QWidget*> children = view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

} // namespace VQX3NSViewExtension
