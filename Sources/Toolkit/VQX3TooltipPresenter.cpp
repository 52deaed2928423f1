#include "VQX3TooltipPresenter.h"

#include "Platform/Foundation/SharedInstances.h"

namespace {

// Shows nothing; it only keeps the maximum width it is given.
class SilentTooltipPresenter final : public VQX3TooltipPresenter {
public:
    void showTooltipForView(QWidget*, const QRectF&, const QString&, double) override {}
    void cancelCurrentTooltip() override {}
    double tooltipMaxWidth() const override { return m_maxWidth; }
    void setTooltipMaxWidth(double width) override { m_maxWidth = width; }
    bool isTooltipShown() const override { return false; }
    QString shownMessage() const override { return QString(); }

private:
    double m_maxWidth = 0;
};

VQX3TooltipPresenter::Factory& storedFactory() {
    static SharedSlot<VQX3TooltipPresenter::Factory> slot;
    return *slot;
}

} // namespace

void VQX3TooltipPresenter::setFactory(Factory factory) { storedFactory() = std::move(factory); }

std::shared_ptr<VQX3TooltipPresenter> VQX3TooltipPresenter::make() {
    if (const Factory& factory = storedFactory()) {
        if (auto presenter = factory()) {
            return presenter;
        }
    }
    return std::make_shared<SilentTooltipPresenter>();
}
