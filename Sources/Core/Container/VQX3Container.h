#pragma once

#include <QString>

#include <memory>
#include <typeindex>
#include <vector>

class VQX3Assembly;
class VQX3Definition;

// One fetch in progress. Makers use it to reach other components; objects with
// the object-graph scope made within one resolution are shared inside it.
class VQX3Resolution {
public:
    ~VQX3Resolution();
    VQX3Resolution(VQX3Resolution&&) noexcept;
    VQX3Resolution(const VQX3Resolution&) = delete;
    VQX3Resolution& operator=(const VQX3Resolution&) = delete;

    // The component of the definition with this key; nullptr (logged) when no
    // definition has the key or its class is not T.
    template <class T>
    std::shared_ptr<T> component(const QString& key) {
        return std::static_pointer_cast<T>(componentForKey(key, typeid(T)));
    }
    // The component of class T; nullptr (logged) unless exactly one definition gives it.
    template <class T>
    std::shared_ptr<T> component() {
        return std::static_pointer_cast<T>(componentForType(typeid(T)));
    }

    std::shared_ptr<void> componentForKey(const QString& key, std::type_index type);
    std::shared_ptr<void> componentForType(std::type_index type);

private:
    // Only a container starts a fetch, and it keeps the fetch's shared objects in it.
    friend class VQX3Container;
    struct Private;
    explicit VQX3Resolution(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

// The application's registry of long-lived objects, built from a list of
// assemblies. Everything runs on the main thread. A fetch of a class that no
// definition gives, or that two give, is logged at error level and answers nullptr.
class VQX3Container : public std::enable_shared_from_this<VQX3Container> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Container");

    ~VQX3Container();
    VQX3Container(const VQX3Container&) = delete;
    VQX3Container& operator=(const VQX3Container&) = delete;

    static std::shared_ptr<VQX3Container>
    containerWithAssemblies(const std::vector<std::shared_ptr<VQX3Assembly>>& assemblies);

    // The process-wide container; an empty one until another is made the default
    // (and again after a reset between tests), so a fetch never meets nothing.
    static std::shared_ptr<VQX3Container> defaultContainer();
    void makeDefault();
    static void resetDefaultContainer();

    template <class T>
    std::shared_ptr<T> component() {
        return std::static_pointer_cast<T>(componentForType(typeid(T)));
    }
    template <class T>
    std::shared_ptr<T> component(const QString& key) {
        return std::static_pointer_cast<T>(componentForKey(key, typeid(T)));
    }

    std::shared_ptr<void> componentForType(std::type_index type);
    std::shared_ptr<void> componentForKey(const QString& key, std::type_index type);

    // Whether the first use has made the singletons yet.
    bool isLoaded() const;

    std::shared_ptr<VQX3Assembly> assemblyOfType(std::type_index type) const;

private:
    struct Private;
    VQX3Container();
    VQX3Resolution newResolution();
    std::unique_ptr<Private> d;
};
