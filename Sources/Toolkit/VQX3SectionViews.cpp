#include "VQX3SectionViews.h"

#include "VQX3Accessibility.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3LinkLabel.h"
#include "VQX3NSAttributedStringExtension.h"
#include "VQX3NSViewExtension.h"
#include "VQX3ToggledPopover.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

namespace {

QString nilPlaceholder() { return VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown"); }

// A label showing the text as text, never as markup.
void setLabelText(VQX3LinkLabel* label, const QString& text) {
    label->setAttributedStringValue(VQX3AttributedString(text.isNull() ? QStringLiteral("") : text));
}

void setLabelColor(QWidget* label, const QString& colorKey) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorForKeyPath(colorKey));
    label->setPalette(palette);
}

void setBackground(QWidget* view, const QString& colorKey) {
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colorForKeyPath(colorKey));
    view->setPalette(palette);
}

VQX3LinkLabel* plainLabel(QWidget* parent) {
    VQX3LinkLabel* label = VQX3NSTextFieldExtensions::label(parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// MARK: - Section header

VQX3ContentTabSectionHeaderView::VQX3ContentTabSectionHeaderView(const QImage& image, const QString& title,
                                                                 QWidget* parent)
    : QWidget(parent) {
    m_imageView = new VQX3ImageView(this);
    m_imageView->setImage(image);
    m_titleLabel = VQX3NSTextFieldExtensions::label(this);
    setUpViews();
    setTitle(title);
    setUpConstraints();
}

void VQX3ContentTabSectionHeaderView::setUpViews() {
    setBackground(this, QStringLiteral("VQX3MidGray"));
    m_titleLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    setLabelColor(m_titleLabel, QStringLiteral("VQX3White"));
    m_titleLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3Header2FontSize")));
}

void VQX3ContentTabSectionHeaderView::setUpConstraints() {
    // "H:|-4-[icon][title]-(>=4)-|", both centred vertically.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(HorizontalPadding, 0, HorizontalPadding, 0);
    row->setSpacing(0);
    row->addWidget(m_imageView, 0, Qt::AlignVCenter);
    row->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

QString VQX3ContentTabSectionHeaderView::title() const { return m_titleLabel->attributedStringValue().string(); }

void VQX3ContentTabSectionHeaderView::setTitle(const QString& title) { setLabelText(m_titleLabel, title); }

QImage VQX3ContentTabSectionHeaderView::image() const { return m_imageView->image(); }

void VQX3ContentTabSectionHeaderView::setImage(const QImage& image) { m_imageView->setImage(image); }

// MARK: - Section

VQX3ContentTabSectionView::VQX3ContentTabSectionView(bool withHeader, QWidget* parent) : QWidget(parent) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addStretch(1); // the views keep to the top
    if (withHeader) {
        m_headerView = new VQX3ContentTabSectionHeaderView(QImage(), QString(), this);
        m_headerView->setFixedHeight(24);
    }
    updateHeaderHidden();
}

QList<QWidget*> VQX3ContentTabSectionView::arrangedSubviews() const {
    QList<QWidget*> views;
    for (int index = 0; index < m_stack->count(); ++index) {
        if (QWidget* view = m_stack->itemAt(index)->widget()) {
            views.append(view);
        }
    }
    return views;
}

bool VQX3ContentTabSectionView::inStack(QWidget* view) const { return m_stack->indexOf(view) >= 0; }

void VQX3ContentTabSectionView::addContentView(QWidget* view) {
    if (!view || view == m_headerView || inStack(view)) {
        return;
    }
    m_stack->insertWidget(m_stack->count() - 1, view);
    view->show();
}

void VQX3ContentTabSectionView::removeContentView(QWidget* view) {
    if (!view || view == m_headerView || !inStack(view)) {
        return;
    }
    // Still a child of the section, so it is never lost and can come back.
    m_stack->removeWidget(view);
    view->hide();
}

void VQX3ContentTabSectionView::removeAllContentViews() {
    const QList<QWidget*> views = arrangedSubviews();
    for (QWidget* view : views) {
        removeContentView(view);
    }
}

double VQX3ContentTabSectionView::contentViewSpacing() const { return m_stack->spacing(); }

void VQX3ContentTabSectionView::setContentViewSpacing(double spacing) { m_stack->setSpacing(int(spacing)); }

void VQX3ContentTabSectionView::setHeaderHidden(bool hidden) {
    m_headerHidden = hidden;
    updateHeaderHidden();
}

void VQX3ContentTabSectionView::updateHeaderHidden() {
    if (!m_headerView) {
        return;
    }
    if (m_headerHidden && inStack(m_headerView)) {
        m_stack->removeWidget(m_headerView);
        m_headerView->hide();
    } else if (!m_headerHidden && !inStack(m_headerView)) {
        m_stack->insertWidget(0, m_headerView);
        m_headerView->show();
    }
}

// MARK: - Title view

VQX3TitleView::VQX3TitleView(QWidget* parent) : QWidget(parent) { setUpViews(); }

void VQX3TitleView::setUpViews() {
    m_bubble = VQX3DecoratedView::bubbleView(this);
    VQX3NSViewExtension::fitView(m_bubble);
    m_bubble->lower();
    m_titleLabel = plainLabel(m_bubble->containerView());
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // "V:|-15-[titleLabel]-15-|", "H:|-(>=0)-[titleLabel]-(>=0)-|", centred horizontally.
    auto* column = new QVBoxLayout(m_bubble->containerView());
    column->setContentsMargins(0, TitleVerticalPadding, 0, TitleVerticalPadding);
    column->setSpacing(0);
    column->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
}

QString VQX3TitleView::title() const { return m_titleLabel->attributedStringValue().string(); }

void VQX3TitleView::setTitle(const QString& title) { setLabelText(m_titleLabel, title); }

QFont VQX3TitleView::titleFont() const { return m_titleLabel->font(); }

void VQX3TitleView::setTitleFont(const QFont& font) {
    m_titleLabel->setFont(font);
    setLabelText(m_titleLabel, title()); // the shown text carries the font
}

// MARK: - Label-button row

VQX3LabelButtonItemView::VQX3LabelButtonItemView(QWidget* parent) : VQX3MouseClickHandlerView(parent) {
    m_titleLabel = plainLabel(this);
    m_titleLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_icon = new VQX3ImageView(this);
    m_icon->setFixedSize(20, 20);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(m_titleLabel, 1, Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
}

VQX3LabelButtonItemView*
VQX3LabelButtonItemView::viewWithTitle(const QString& title, const QImage& image,
                                       std::weak_ptr<VQX3MouseClickHandlerViewDelegate> delegate) {
    auto* row = new VQX3LabelButtonItemView;
    setBackground(row, QStringLiteral("VQX3OffWhite"));
    setLabelColor(row->m_titleLabel, QStringLiteral("VQX3NavyBlack"));
    setLabelText(row->m_titleLabel, title.isNull() ? nilPlaceholder() : title);
    VQX3Accessibility::setNameOfControl(row, row->m_titleLabel->text());
    row->m_icon->setImage(image);
    row->setMouseClickDelegate(std::move(delegate));
    return row;
}

// MARK: - Label-with-value row

VQX3LabelWithValueView::VQX3LabelWithValueView(QWidget* parent) : QWidget(parent) {
    m_titleLabel = plainLabel(this);
    m_valueLabel = VQX3NSTextFieldExtensions::label(this);
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    m_titleLabel->setFont(font);
    m_valueLabel->setFont(font);
    setLabelColor(m_titleLabel, QStringLiteral("VQX3BlueGray"));
    setLabelColor(m_valueLabel, QStringLiteral("VQX3NavyBlack"));
    m_titleLabel->setFixedWidth(120);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(m_titleLabel, 0, Qt::AlignTop);
    row->addWidget(m_valueLabel, 1, Qt::AlignTop);
}

VQX3LabelWithValueView* VQX3LabelWithValueView::viewWithTitle(const QString& title, const QString& value) {
    auto* row = new VQX3LabelWithValueView;
    setLabelText(row->m_titleLabel, title.isNull() ? nilPlaceholder() : title);
    setLabelText(row->m_valueLabel, value.isNull() ? nilPlaceholder() : value);
    return row;
}
