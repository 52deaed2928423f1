#pragma once

#include <QVariantMap>

#include <functional>

// One running update check: its input arguments, whether it has finished, and a way to stop it.
class VQXLConfigurationUpdateRequest {
public:
    explicit VQXLConfigurationUpdateRequest(QVariantMap inputArguments) : m_arguments(std::move(inputArguments)) {}

    QVariantMap inputArguments() const { return m_arguments; }
    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_cancelled; }
    void cancel() {
        if (!m_finished) {
            m_cancelled = true;
            if (m_onCancel) {
                m_onCancel();
            }
        }
    }
    void setFinished() { m_finished = true; }
    void setCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }

private:
    QVariantMap m_arguments;
    bool m_finished = false;
    bool m_cancelled = false;
    std::function<void()> m_onCancel;
};
