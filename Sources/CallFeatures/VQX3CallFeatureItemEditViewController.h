#pragma once

#include "VQX3CallFeatureSheet.h"

#include <functional>
#include <memory>
#include <QString>

inline const QString VQX3AutomationFeatureSheetLabelFieldIdentifier =
    QStringLiteral("VQX3AutomationFeatureSheetLabelFieldIdentifier");
inline const QString VQX3AutomationFeatureSheetNumberFieldIdentifier =
    QStringLiteral("VQX3AutomationFeatureSheetNumberFieldIdentifier");

class QLineEdit;
class VQX3CallFeatureItem;

// The sheet that gives an autodial or a hunt group a new label (and an autodial a new
// number where the server allows it). It changes nothing itself: OK hands the texts
// as typed to the row, which sends them through the item.
class VQX3CallFeatureItemEditViewController : public VQX3CallFeatureSheet {
    Q_OBJECT
public:
    using Apply = std::function<void(const QString& title, const QString& numberString)>;

    VQX3CallFeatureItemEditViewController(std::shared_ptr<VQX3CallFeatureItem> item, QWidget* host, Apply onApply);

    // Opens the sheet over the host window; it goes when OK sends or Cancel is pressed.
    static VQX3CallFeatureItemEditViewController* showSheet(std::shared_ptr<VQX3CallFeatureItem> item, QWidget* host,
                                                            Apply onApply);

    QLineEdit* labelTextView() const { return m_label; }
    QLineEdit* numberTextView() const { return m_number; }
    bool showsCharactersLimitAlert() const { return m_limitAlertShown; }

protected:
    void apply() override;

private:
    void textDidChange();

    std::shared_ptr<VQX3CallFeatureItem> m_item;
    Apply m_onApply;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_number = nullptr;
    bool m_limitAlertShown = false;
};
