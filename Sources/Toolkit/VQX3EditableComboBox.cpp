#include "VQX3EditableComboBox.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3CustomComboBox.h"
#include "VQX3Popover.h"
#include "VQX3Tables.h"
#include "VQX3TextFields.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

namespace {
const int EditableListMargin = 5;

class ListClicks : public VQX3ClickableTableViewDelegate {
public:
    explicit ListClicks(VQX3EditableComboBoxViewController* controller) : m_controller(controller) {}
    void tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) override {
        if (m_controller) {
            m_controller->tableViewDidClickedRow(row);
        }
    }

private:
    QPointer<VQX3EditableComboBoxViewController> m_controller;
};
} // namespace

// MARK: - View

VQX3EditableComboBoxView::VQX3EditableComboBoxView(bool forSearch, QWidget* parent) : QWidget(parent) {
    m_textFieldContainer = new QWidget(this);
    m_textFieldContainer->setAutoFillBackground(false);
    m_inputTextField = new VQX3TextField(m_textFieldContainer);
    m_inputTextField->setObjectName(VQX3AutomationTabBarSearchFieldIdentifier);
    m_inputTextField->setFrame(false);
    m_inputTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_inputTextField->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black")));
    m_inputTextField->setPalette(palette);
    m_clearTextFieldButton = setupButtonWithNormalImaga(QStringLiteral("us-clear-n"), QStringLiteral("us-clear-h"));
    m_clearTextFieldButton->setParent(m_textFieldContainer);
    // Named for screen readers; the buttons show no tooltip.
    m_clearTextFieldButton->setAccessibleName(
        VQX3LocalizedString("VQX3EditableComboBoxView.clearButton.accessibility", "Clear"));
    m_showListButton =
        setupButtonWithNormalImaga(QStringLiteral("meethistdetails-open-h"), QStringLiteral("meethistdetails-open-h"));
    m_showListButton->setParent(this);
    m_showListButton->setAccessibleName(
        VQX3LocalizedString("VQX3EditableComboBoxView.showListButton.accessibility", "Show list"));
    m_showListButton->setFixedWidth(ButtonWidth);
    m_showListButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding); // "V:|[_showListButton]|"

    auto* inner = new QHBoxLayout(m_textFieldContainer); // "H:|[_inputTextField][_clearTextFieldButton]|"
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(m_inputTextField, 1, Qt::AlignVCenter);
    inner->addWidget(m_clearTextFieldButton, 0, Qt::AlignVCenter);

    auto* outer = new QHBoxLayout(this); // "H:|[_searchIndicator][_textFieldContainer][_showListButton]|"
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (forSearch) {
        m_searchIndicator = new QLabel(this);
        m_searchIndicator->setPixmap(
            QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-search"))));
        m_searchIndicator->setFixedSize(ButtonWidth, ButtonWidth);
        m_searchIndicator->setAlignment(Qt::AlignCenter);
        outer->addWidget(m_searchIndicator, 0, Qt::AlignVCenter);
    }
    outer->addWidget(m_textFieldContainer, 1);
    outer->addWidget(m_showListButton);
    setEditableMode(false);
}

QPushButton* VQX3EditableComboBoxView::setupButtonWithNormalImaga(const QString& image, const QString& alternateImage) {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Momentary change: the alternate picture while the button is held down.
    const QIcon normal(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(image)));
    const QIcon alternate(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(alternateImage)));
    button->setIcon(normal);
    connect(button, &QPushButton::pressed, button, [button, alternate] { button->setIcon(alternate); });
    connect(button, &QPushButton::released, button, [button, normal] { button->setIcon(normal); });
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

void VQX3EditableComboBoxView::setEditableMode(bool editable) {
    m_editableMode = editable;
    m_clearTextFieldButton->setFixedWidth(editable ? ButtonWidth : 0);
}

// MARK: - Controller

VQX3EditableComboBoxViewController::VQX3EditableComboBoxViewController(bool forSearch, QWidget* parent)
    : QObject(parent), m_itemList(std::make_shared<QStringList>()) {
    m_view = new VQX3EditableComboBoxView(forSearch, parent);
    if (!parent) {
        m_parentlessView.reset(m_view);
    }
    connect(m_view->clearTextFieldButton(), &QPushButton::clicked, this, [this] { clearTextFieldAction(); });
    connect(m_view->showListButton(), &QPushButton::clicked, this, [this] { showListAction(); });
    connect(m_view->inputTextField(), &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });

    m_tableDelegate = std::make_shared<ListClicks>(this);
    m_comboBoxMenu = new VQX3CustomComboBoxMenu;
    m_comboBoxMenu->setStringArray(m_itemList);
    m_comboBoxMenu->tableView()->setTableViewDelegate(m_tableDelegate);

    m_menuPopover = std::make_unique<VQX3Popover>();
    m_menuPopover->setPopoverBackgroundColor(QColor(Qt::transparent));
    m_menuPopover->setChosenEdge(VQX3PopoverPlacement::Below);
    m_menuPopover->setDefaultEdge(VQX3PopoverPlacement::Below);
    m_menuPopover->setEdgeMask(VQX3PopoverPlacement::Below);
    m_menuPopover->setPreferredArrowPosition(1);
    m_menuPopover->setClosesWhenResignsKey(true);
    m_menuPopover->setArrowHeight(0);
    m_menuPopover->setArrowWidth(0);
    m_menuPopover->setHasShadow(true);
    m_menuPopover->setFloatingLevel(true);
    m_menuPopover->setSubViewController(m_comboBoxMenu);
}

VQX3EditableComboBoxViewController::~VQX3EditableComboBoxViewController() {
    if (m_view) {
        m_view->inputTextField()->disconnect(this);
    }
    m_menuPopover.reset();
    if (!m_view || m_view->parent()) {
        // Taken in by a parent since, or already gone with it.
        (void)m_parentlessView.release();
    }
}

QString VQX3EditableComboBoxViewController::description() const {
    return QStringLiteral("<%1: 0x%2>").arg(ClassName).arg(quintptr(this), 0, 16);
}

void VQX3EditableComboBoxViewController::setPlaceholderString(const QString& placeholder) {
    QLineEdit* input = m_view->inputTextField();
    QPalette palette = input->palette();
    palette.setColor(QPalette::PlaceholderText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    input->setPalette(palette);
    input->setPlaceholderText(placeholder);
}

void VQX3EditableComboBoxViewController::setComboboxEnabled(bool enabled) {
    m_view->inputTextField()->setEnabled(enabled);
    m_view->showListButton()->setEnabled(enabled);
}

void VQX3EditableComboBoxViewController::setDataArray(const QStringList& data) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), ClassName,
                   QStringLiteral("setDataArray:"), description());
    m_itemList->clear();
    if (!data.isEmpty()) {
        VQX3Log::debug(QStringLiteral("[%@] Added data to array"), ClassName);
        m_itemList->append(data);
    }
}

QString VQX3EditableComboBoxViewController::text() const { return m_view->inputTextField()->text(); }

QLineEdit* VQX3EditableComboBoxViewController::textEditor() const {
    QLineEdit* input = m_view->inputTextField();
    return input->hasFocus() ? input : nullptr;
}

void VQX3EditableComboBoxViewController::setText(const QString& text) {
    m_view->inputTextField()->setText(text);
    m_view->setEditableMode(!text.isEmpty());
    noteComboBoxDidChangeText();
}

void VQX3EditableComboBoxViewController::clearTextFieldAction() {
    m_view->inputTextField()->clear();
    m_view->setEditableMode(false);
    noteComboBoxDidChangeText();
}

void VQX3EditableComboBoxViewController::controlTextDidChange() {
    m_view->setEditableMode(!m_view->inputTextField()->text().isEmpty());
    noteComboBoxDidChangeText();
}

void VQX3EditableComboBoxViewController::showListAction() {
    if (m_itemList->isEmpty()) {
        return;
    }
    m_comboBoxMenu->reloadData();
    showContextMenuForItemCount(m_itemList->size());
}

QRectF VQX3EditableComboBoxViewController::listAnchor(const QSizeF& button, double xOffset, double yOffset) {
    const double w = button.width();
    // Written against a bottom-up origin: y = yOffset - w from the button's bottom edge.
    // The top edge therefore lies at w - yOffset.
    return QRectF(xOffset - w / 2, w - yOffset, w, button.height());
}

void VQX3EditableComboBoxViewController::showContextMenuForItemCount(qint64 count) {
    const int height = int(count) * VQX3CustomComboBoxMenu::RowHeight + 2 * EditableListMargin;
    const int width = m_view->width() - m_view->showListButton()->width() + int(m_menuAditionalWidth);
    m_comboBoxMenu->resize(width, height);
    m_menuPopover->resize(width, height);
    m_menuPopover->showRelativeToRect(
        listAnchor(QSizeF(m_view->showListButton()->size()), m_menuXOffset, m_menuYOffset), m_view->showListButton());
    m_comboBoxMenu->update();
}

bool VQX3EditableComboBoxViewController::showingList() const { return m_menuPopover && m_menuPopover->isVisible(); }

void VQX3EditableComboBoxViewController::tableViewDidClickedRow(qint64 row) {
    if (row < 0 || row >= m_itemList->size()) {
        VQX3Log::error(QStringLiteral("[%@] Selected item is nil. { Called from: %@ }"), ClassName, description());
        return;
    }
    QLineEdit* input = m_view->inputTextField();
    input->setText(m_itemList->at(row));
    if (m_menuPopover) {
        m_menuPopover->closePopover();
    }
    m_view->setEditableMode(true);
    input->setCursorPosition(0);
    noteComboBoxDidFinishEditing();
}

void VQX3EditableComboBoxViewController::noteComboBoxDidFinishEditing() {
    if (auto delegate = m_delegate.lock()) {
        delegate->editableComboBoxViewControllerDidFinishEditing(this);
    }
}

void VQX3EditableComboBoxViewController::noteComboBoxDidChangeText() {
    if (auto delegate = m_delegate.lock()) {
        delegate->editableComboBoxViewControllerDidChangeText(this);
    }
}
