#include "VQX3PrukLoginButtonItemView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QKeyEvent>

namespace {

QString loginRowPlaceholder() { return VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown"); }

void setLoginRowTextColor(QWidget* label, const QString& colorKey) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(colorKey));
    label->setPalette(palette);
}

// The row as screen readers see it: a button whose press action presses the row.
class AccessibleLoginRow : public QAccessibleWidget {
public:
    explicit AccessibleLoginRow(VQX3PrukLoginButtonItemView* row) : QAccessibleWidget(row, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<VQX3PrukLoginButtonItemView*>(widget())->press();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* loginRowFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<VQX3PrukLoginButtonItemView*>(object)) {
        return new AccessibleLoginRow(row);
    }
    return nullptr;
}

} // namespace

VQX3PrukLoginButtonItemView::VQX3PrukLoginButtonItemView(QWidget* parent) : VQX3LabelButtonItemView(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(&loginRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(VQX3AutomationPrukLoginButtonItemViewIdentifier);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_descriptionLabel = new VQX3LinkLabel(this);
    m_descriptionLabel->setObjectName(VQX3AutomationPrukLoginButtonItemViewDescriptionLabelIdentifier);
    m_descriptionLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                               QStringLiteral("VQX3DefaultSmallFontSize")));
    setLoginRowTextColor(m_descriptionLabel, QStringLiteral("VQX3MidGray"));
    // The title and the description stand one above the other, the icon beside them.
    if (auto* row = qobject_cast<QBoxLayout*>(layout())) {
        row->removeWidget(titleLabel());
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(titleLabel());
        texts->addWidget(m_descriptionLabel);
        row->insertLayout(0, texts, 1);
    }
}

VQX3PrukLoginButtonItemView*
VQX3PrukLoginButtonItemView::viewWithTitle(const QString& title, const QString& description, const QImage& image,
                                           std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate) {
    auto* row = new VQX3PrukLoginButtonItemView;
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")));
    row->setPalette(palette);
    const QString shownTitle = title.isEmpty() ? loginRowPlaceholder() : title;
    const QString shownDescription = description.isEmpty() ? loginRowPlaceholder() : description;
    row->titleLabel()->setText(shownTitle);
    QFont font = VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize"));
    row->titleLabel()->setFont(font);
    // The red of the title is the row's invitation.
    setLoginRowTextColor(row->titleLabel(), QStringLiteral("VQX3PresenceRed"));
    row->m_descriptionLabel->setText(shownDescription);
    row->icon()->setImage(image);
    row->setAccessibleName(shownTitle);
    row->setAccessibleDescription(shownDescription);
    row->setMouseClickDelegate(delegate);
    row->m_clickDelegate = std::move(delegate);
    return row;
}

VQX3PrukLoginButtonItemView*
VQX3PrukLoginButtonItemView::viewWithTitle(const QString& title, const QImage& image,
                                           std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate) {
    return viewWithTitle(title, loginRowPlaceholder(), image, std::move(delegate));
}

void VQX3PrukLoginButtonItemView::press() {
    if (auto delegate = m_clickDelegate.lock()) {
        delegate->mouseClickHandlerViewDidMousePress(this);
    }
}

void VQX3PrukLoginButtonItemView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        press();
        event->accept();
        return;
    default:
        VQX3LabelButtonItemView::keyPressEvent(event);
    }
}
