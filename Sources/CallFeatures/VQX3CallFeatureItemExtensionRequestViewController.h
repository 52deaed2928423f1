#pragma once

#include "VQX3CallFeatureSheet.h"

#include <QString>

#include <functional>

inline const QString VQX3AutomationFeatureSheetExtensionFieldIdentifier =
    QStringLiteral("VQX3AutomationFeatureSheetExtensionFieldIdentifier");

class QLineEdit;

// The sheet that asks for the extension an unpark (8), an extended pickup (12) or a
// directed pickup (16) is to use: the feature's title and what to type, one field, OK
// once something is typed. OK hands the text to the row, which runs the feature.
class VQX3CallFeatureItemExtensionRequestViewController : public VQX3CallFeatureSheet {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeatureItemExtensionRequestViewController");
    using PerformAction = std::function<void(const QString& extension)>;

    VQX3CallFeatureItemExtensionRequestViewController(qint64 featureType, QWidget* host, PerformAction perform);

    // Opens the sheet over the host window; it goes when OK hands the text over or
    // Cancel is pressed.
    static VQX3CallFeatureItemExtensionRequestViewController* showSheet(qint64 featureType, QWidget* host,
                                                                        PerformAction perform);

    qint64 featureType() const { return m_featureType; }
    QLineEdit* extensionTextView() const { return m_extension; }
    VQX3TextLabel* sheetDescription() const { return m_description; }

protected:
    void apply() override;

private:
    static QString titleForFeatureType(qint64 featureType);
    static QString descriptionForFeatureType(qint64 featureType);

    qint64 m_featureType = 0;
    PerformAction m_perform;
    QLineEdit* m_extension = nullptr;
    VQX3TextLabel* m_description = nullptr;
};
