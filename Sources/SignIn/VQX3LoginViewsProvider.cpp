/*
 * Builds the controls of the sign-in steps and hands them out in two ways. The text, password and
 * certificate views are made once, kept in members and reconfigured on later calls; the pop-up,
 * the profile table and the application mode button are made anew each time, without a parent. A
 * reused view starts as a child of the store widget, which owns it until a window's tree takes it
 * over, and a later request makes a new one if that window has destroyed it.
 */
#include "VQX3LoginViewsProvider.h"

#include "VQX3LoginViews.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Toolkit/VQX3CustomButton.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextCharFormat>
#include "Sources/Toolkit/VQX3Tables.h"

#include <QHeaderView>
#include <QStandardItemModel>

// The delegate is held weakly, so the provider does not extend its lifetime. The store is a
// parentless widget that serves only as an owner here.
VQX3LoginViewsProvider::VQX3LoginViewsProvider(std::weak_ptr<VQX3InputViewDelegate> inputDelegate)
    : m_inputDelegate(std::move(inputDelegate)), m_store(std::make_unique<QWidget>()) {}

// Reused controls shown in a window belong to that window's tree and die with it;
// the store deletes the others.
VQX3LoginViewsProvider::~VQX3LoginViewsProvider() = default;

// Marks a reused view with a dynamic property, so that code holding just a QWidget can tell it
// from the controls made anew for each call.
template <typename T>
void VQX3LoginViewsProvider::keep(T* view) {
    view->setProperty(ReusableProperty, true);
}

// The pop-up has no parent, so the caller must give it one or delete it.
QComboBox* VQX3LoginViewsProvider::popUpButtonWithMenu(const QStringList& titles, const QString& selectedItemName) {
    auto* button = new QComboBox();
    button->setObjectName(VQX3AutomationLoginPopUpIdentifier);
    button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    button->addItems(titles);
    const int index = titles.indexOf(selectedItemName);
    // An unknown name falls back to the first entry: with titles A and B, "B" gives 1 and "C"
    // gives 0. With no titles the index is -1, no selection.
    button->setCurrentIndex(index >= 0 ? index : (titles.isEmpty() ? -1 : 0));
    return button;
}

// Returns a parentless table with no rows yet. The model is a child of the table because
// setModel() does not take ownership; this way both go together.
VQX3ClickableTableView* VQX3LoginViewsProvider::selectionTableView() {
    // The rows are VQX3LoginRowView widgets, one per profile, made by the table's owner.
    auto* table = new VQX3ClickableTableView(nullptr, true);
    table->setObjectName(VQX3AutomationLoginTableIdentifier);
    table->setProperty(VQX3LoginRowView::IdentifierProperty, VQX3LoginRowView::Identifier);
    // One column "column", no header, no selection highlight; the rows stand 5 apart.
    auto* model = new QStandardItemModel(0, 1, table);
    model->setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("column")));
    table->setModel(model);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The table has no row spacing of its own, so the gap is part of the section height. The fixed
    // resize mode keeps contents and user from changing it.
    table->verticalHeader()->setDefaultSectionSize(RowHeight + RowSpacing);
    table->setShowGrid(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    table->setMouseTracking(true);
    table->setStyleSheet(QStringLiteral("QTableView { background: transparent; }"));
    return table;
}

// Wraps the given field, which must not be null, in a container that starts hidden in the store.
// The container's own field is fetched before the swap, while the container still returns it, and
// is deleted unless it is the very field passed in.
VQX3InputView* VQX3LoginViewsProvider::textFieldContainerViewWithInpuTextField(QLineEdit* field) {
    auto* container = new VQX3LoginInputView(m_store.get());
    QLineEdit* own = container->inputTextField();
    container->setInputTextField(field);
    if (own != field) {
        delete own;
    }
    // Label, field, clear button, separator: in that order.
    container->clearTextButton()->raise();
    // Each raise() puts its widget above its siblings, so the separator, raised last, ends on top.
    container->separatorView()->raise();
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                             .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")).name()));
    container->setViewFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    container->setDelegate(m_inputDelegate);
    keep(container);
    // An explicitly hidden child stays hidden when its parent is shown, so the container needs a
    // show of its own once it is placed.
    container->hide();
    return container;
}

VQX3InputView* VQX3LoginViewsProvider::makeInputContainer(bool secure) {
    auto* field = new QLineEdit();
    field->setObjectName(secure ? VQX3AutomationLoginPasswordTextFieldIdentifier
                                : VQX3AutomationLoginTextFieldIdentifier);
    if (secure) {
        field->setEchoMode(QLineEdit::Password);
    }
    return textFieldContainerViewWithInpuTextField(field);
}

// There is one plain text container: a second call relabels the same widget, so two such fields
// cannot be on screen together.
VQX3InputView* VQX3LoginViewsProvider::textFieldWithLabel(const QString& label, const QString& text) {
    if (!m_textField) {
        m_textField = makeInputContainer(false);
    }
    m_textField->setLabel(label, text);
    return m_textField;
}

// Kept apart from the plain text container, so that both can be shown at once.
VQX3InputView* VQX3LoginViewsProvider::passwordTextFieldWithLabel(const QString& label, const QString& text) {
    if (!m_passwordField) {
        m_passwordField = makeInputContainer(true);
    }
    m_passwordField->setLabel(label, text);
    return m_passwordField;
}

// One view per distinct text. A null string means no view, while an empty but non-null one still
// gets a view.
VQX3LoginCertificateLabelView* VQX3LoginViewsProvider::certificateLabelViewWithText(const QString& text) {
    if (text.isNull()) {
        return nullptr;
    }
    // The reference matters: operator[] adds an empty entry for a new text, and assigning through
    // the reference fills the cache itself. A copy would lose the view and build another on the
    // next call.
    auto& view = m_certificateLabelViews[text];
    if (!view) {
        view = new VQX3LoginCertificateLabelView(text, m_store.get());
        keep(view.data());
    }
    return view;
}

VQX3LoginCertificateFileView*
VQX3LoginViewsProvider::certificateFileViewWithFile(const QString& file,
                                                    std::function<void()> removeCertificateButtonHandler) {
    if (file.isNull()) {
        return nullptr;
    }
    auto& view = m_certificateFileViews[file];
    if (!view) {
        view = new VQX3LoginCertificateFileView(file, m_store.get());
        keep(view.data());
    }
    // Set on every call, not just on creation, so a reused view runs the latest handler. Two
    // requests for the same file share one view, and the later handler replaces the earlier.
    view->setRemoveCertificateButtonHandler(std::move(removeCertificateButtonHandler));
    return view;
}

VQX3LoginCertificateButtonView*
VQX3LoginViewsProvider::certificateButtonViewWithText(const QString& text, std::function<void()> buttonHandler) {
    if (text.isNull()) {
        return nullptr;
    }
    auto& view = m_certificateButtonViews[text];
    if (!view) {
        view = new VQX3LoginCertificateButtonView(text, m_store.get());
        keep(view.data());
    }
    view->setButtonHandler(std::move(buttonHandler));
    return view;
}

// No value for the identities gives no view, whereas an empty list still gives a configured one.
// The single list view is reconfigured on each call, replacing its earlier identities, selection
// and handlers.
VQX3LoginCertificatesListView* VQX3LoginViewsProvider::certificatesListViewWithIdentities(
    const std::optional<QList<QVariantMap>>& identities, const QVariantMap& selectedIdentity,
    std::function<void(const QVariantMap&)> selectionChangeHandler,
    std::function<void(const QVariantMap&)> detailsButtonHandler) {
    if (!identities) {
        return nullptr;
    }
    if (!m_certificatesList) {
        m_certificatesList = new VQX3LoginCertificatesListView(m_store.get());
        keep(m_certificatesList.data());
    }
    m_certificatesList->configureWithIdentities(*identities, selectedIdentity, std::move(selectionChangeHandler),
                                                std::move(detailsButtonHandler));
    return m_certificatesList;
}

// Makes a new parentless button on each call; the colour key sets only the background, as the
// title is white in every state.
VQX3HoverButton* VQX3LoginViewsProvider::applicationModeButtonWithTitle(const QString& title, const QString& colorKey) {
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    auto cell = std::make_shared<VQX3TextColorButtonCell>();
    QTextCharFormat ownColors;
    ownColors.setForeground(white);
    cell->setAttributedTitle(VQX3AttributedString(title, ownColors));
    auto* button = new VQX3HoverButton(cell);
    button->setHorizontalTitleMargin(8);
    button->setTitleBaselineOffset(1);
    button->setLayerCornerRadius(16);
    button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3DefaultLargeFontSize")));
    const QColor background = VQX3ColorExtension::colorForKeyPath(colorKey);
    QColor hover = background, disabled = background;
    // The alpha is replaced, not multiplied: a theme colour with alpha 0.5 would become more
    // opaque under the pointer, at 0.7.
    hover.setAlphaF(0.7);
    disabled.setAlphaF(0.4);
    button->setNormalBackgroundColor(background);
    button->setHoverBackgroundColor(hover);
    button->setDisabledBackgroundColor(disabled);
    button->setNormalTitleColor(white);
    button->setHoverTitleColor(white);
    button->setDisabledTitleColor(white);
    button->setAlternateDisabledMode(false);
    button->setButtonTitle(title);
    return button;
}
