#pragma once

#include "VQX3CallFeatureSheet.h"

#include "Sources/Support/VQX3EditLabelDelegate.h"

#include <QPointer>

#include <memory>
#include <optional>

inline const QString VQX3AutomationEditLabelSheetLabelFieldIdentifier =
    QStringLiteral("VQX3AutomationEditLabelSheetLabelFieldIdentifier");
inline const QString VQX3AutomationEditLabelSheetNumberFieldIdentifier =
    QStringLiteral("VQX3AutomationEditLabelSheetNumberFieldIdentifier");

class QLineEdit;

// The sheet's own identifier: alerts raised while it is up find it and not the main
// window.
inline const QString VQX3EditLabelWindowIdentifier = QStringLiteral("VQX3EditLabelWindowIdentifier");

// The general label editor: a window-modal sheet with a label field and an optional
// second field over any object that adopts VQX3EditLabelDelegate. It closes itself on
// OK and Cancel.
class VQX3EditLabelViewController : public VQX3CallFeatureSheet {
    Q_OBJECT
public:
    VQX3EditLabelViewController(const std::shared_ptr<VQX3EditLabelDelegate>& delegate, QWidget* host);

    std::shared_ptr<VQX3EditLabelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<VQX3EditLabelDelegate>& delegate) { m_delegate = delegate; }

    QLineEdit* labelTextView() const { return m_label; }
    QLineEdit* numberTextView() const { return m_number; }
    // The warning shown in the header; null while the header shows the title.
    QString headerAlertText() const { return m_alertText; }

    void showHeaderAlertWithText(const QString& text);
    void showNormalHeader();

protected:
    void apply() override;

private:
    void textDidChange();
    void updateTooltip();

    std::weak_ptr<VQX3EditLabelDelegate> m_delegate;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_number = nullptr;
    QString m_alertText;
};

// Opens the edit-label sheet over a host window for other subsystems.
class VQX3EditLabelHelper {
public:
    VQX3EditLabelHelper() = delete;

    // The host is the given window or else the active window; without one nothing
    // opens and null comes back. With the background flag a VQX3BaseWindow host is
    // dimmed until the sheet ends. The sheet always hangs from its host, centred or not.
    static VQX3EditLabelViewController* editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item,
                                                         QWidget* window, bool centered, bool background);
    static VQX3EditLabelViewController* editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item,
                                                         QWidget* window) {
        return editLabelForItem(item, window, false, false);
    }
};
