#pragma once

#include <QVariantMap>

#include <functional>

// The running configuration's method (0 manual, 1 web address, 3 e-mail address)
// and the arguments it started with; runWithArguments restarts it.
class VQXLConfigurationProcessManager {
public:
    enum Method { MethodManual = 0, MethodWebAddress = 1, MethodEmailAddress = 3 };

    int configurationMethod() const { return m_method; }
    void setConfigurationMethod(int method) {
        if (method == MethodManual || method == MethodWebAddress || method == MethodEmailAddress) {
            m_method = method;
        }
    }
    QVariantMap startingArguments() const { return m_arguments; }
    void setStartingArguments(const QVariantMap& arguments) { m_arguments = arguments; }
    void runWithArguments(const QVariantMap& arguments) {
        if (m_runner) {
            m_runner(m_method, arguments);
        }
    }
    void setRunner(std::function<void(int, const QVariantMap&)> runner) { m_runner = std::move(runner); }

private:
    int m_method = MethodEmailAddress;
    QVariantMap m_arguments;
    std::function<void(int, const QVariantMap&)> m_runner;
};
