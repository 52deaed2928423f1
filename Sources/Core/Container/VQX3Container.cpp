/*
 * Builds a registry from the assemblies' definitions and makes their components on demand. Each
 * definition becomes an entry, found through its key or its class; both look-ups end in
 * Private::resolve, which applies the scope, runs the maker and then the after-build operation. A
 * public fetch first loads the singletons, then opens a new VQX3Resolution that makers use for
 * nested fetches. Entries keep the long-lived objects, while the resolution keeps the object-graph
 * ones for that fetch.
 */
#include "VQX3Container.h"

#include "VQX3Assembly.h"
#include "VQX3Definition.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHash>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <unordered_map>

namespace {

// Falls back to the mangled name when demangling fails. The demangled buffer is allocated with
// malloc, hence free, which also accepts the null of a failure.
QString className(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

SharedSlot<std::shared_ptr<VQX3Container>>& installedDefault() {
    static SharedSlot<std::shared_ptr<VQX3Container>> container;
    return container;
}

// A definition with the state of its component. The scope decides which pointer is filled:
// instance for Singleton and LazySingleton, weakInstance for WeakSingleton, neither for
// ObjectGraph.
struct Entry {
    explicit Entry(VQX3Definition definition, QString assembly)
        : definition(std::move(definition)), assemblyName(std::move(assembly)) {}
    VQX3Definition definition;
    QString assemblyName;
    std::shared_ptr<void> instance;
    std::weak_ptr<void> weakInstance;
    // True while the maker runs, so that a nested fetch coming back to this entry is refused
    // instead of recursing without end.
    bool building = false;
};

} // namespace

struct VQX3Container::Private {
    std::vector<std::shared_ptr<VQX3Assembly>> assemblies;
    std::vector<Entry> entries;
    // Holds indices into entries, which stay valid while that vector grows during filing.
    std::unordered_map<std::type_index, std::vector<size_t>> byType;
    QHash<QString, size_t> byKey;
    bool loaded = false;

    void load(VQX3Container& container);
    std::shared_ptr<void> resolve(size_t index, VQX3Resolution& resolution);
    std::shared_ptr<void> resolveType(std::type_index type, VQX3Resolution& resolution);
    std::shared_ptr<void> resolveKey(const QString& key, std::type_index type, VQX3Resolution& resolution);
};

struct VQX3Resolution::Private {
    // The container's look-ups, which this fetch runs through.
    std::function<std::shared_ptr<void>(std::type_index, VQX3Resolution&)> resolveType;
    std::function<std::shared_ptr<void>(const QString&, std::type_index, VQX3Resolution&)> resolveKey;
    std::unordered_map<size_t, std::shared_ptr<void>> made;
};

// --- resolution

VQX3Resolution::VQX3Resolution(std::unique_ptr<Private> p) : d(std::move(p)) {}
VQX3Resolution::VQX3Resolution(VQX3Resolution&&) noexcept = default;
VQX3Resolution::~VQX3Resolution() = default;

// Passes this same resolution on, so nested fetches share its object-graph objects.
std::shared_ptr<void> VQX3Resolution::componentForKey(const QString& key, std::type_index type) {
    return d->resolveKey(key, type, *this);
}

std::shared_ptr<void> VQX3Resolution::componentForType(std::type_index type) { return d->resolveType(type, *this); }

// --- container

VQX3Container::VQX3Container() : d(std::make_unique<Private>()) {}
// The assemblies are told while d still holds the components. The weak links have already expired
// by now, so assembly<T>() answers nullptr inside containerWillEnd().
VQX3Container::~VQX3Container() {
    for (const std::shared_ptr<VQX3Assembly>& assembly : d->assemblies) {
        assembly->containerWillEnd();
    }
}

std::shared_ptr<VQX3Container>
VQX3Container::containerWithAssemblies(const std::vector<std::shared_ptr<VQX3Assembly>>& assemblies) {
    std::shared_ptr<VQX3Container> container(new VQX3Container);
    Private& d = *container->d;
    for (const std::shared_ptr<VQX3Assembly>& assembly : assemblies) {
        if (!assembly) {
            continue;
        }
        // Linked and filed before definitions() is called, so that call can already reach the
        // container and the assemblies filed earlier.
        assembly->m_container = container;
        d.assemblies.push_back(assembly);
        for (const VQX3Definition& definition : assembly->definitions()) {
            if (d.byKey.contains(definition.key())) {
                VQX3Log::error("[%@] Definition %@ of %@ is given twice; the first one is kept for its key", ClassName,
                               definition.key(), assembly->assemblyName());
            } else {
                d.byKey.insert(definition.key(), d.entries.size());
            }
            // A repeated key is still filed by class. If entries 0 and 1 both have key "a" and
            // class T, byKey gives 0 but byType holds 0 and 1: a fetch by key works, a fetch by
            // class is refused as ambiguous.
            d.byType[definition.type()].push_back(d.entries.size());
            d.entries.emplace_back(definition, assembly->assemblyName());
        }
    }
    return container;
}

std::shared_ptr<VQX3Container> VQX3Container::defaultContainer() {
    return installedDefault().made([] { return containerWithAssemblies({}); });
}

// Needs a container owned by a shared_ptr, as containerWithAssemblies returns it; shared_from_this
// throws otherwise.
void VQX3Container::makeDefault() { *installedDefault() = shared_from_this(); }

void VQX3Container::resetDefaultContainer() { installedDefault()->reset(); }

bool VQX3Container::isLoaded() const { return d->loaded; }

std::shared_ptr<VQX3Assembly> VQX3Container::assemblyOfType(std::type_index type) const {
    for (const std::shared_ptr<VQX3Assembly>& assembly : d->assemblies) {
        // The exact dynamic type must match, so asking for a base class finds nothing. The static
        // cast in assembly<T>() relies on this. Of two assemblies of one class, the first filed is
        // returned.
        const VQX3Assembly& made = *assembly;
        if (std::type_index(typeid(made)) == type) {
            return assembly;
        }
    }
    return nullptr;
}

VQX3Resolution VQX3Container::newResolution() {
    // The look-ups capture a bare pointer, so a resolution must not outlive its container.
    Private* container = d.get();
    auto resolution = std::make_unique<VQX3Resolution::Private>();
    resolution->resolveType = [container](std::type_index type, VQX3Resolution& within) {
        return container->resolveType(type, within);
    };
    resolution->resolveKey = [container](const QString& key, std::type_index type, VQX3Resolution& within) {
        return container->resolveKey(key, type, within);
    };
    return VQX3Resolution(std::move(resolution));
}

std::shared_ptr<void> VQX3Container::componentForType(std::type_index type) {
    // A maker may drop the last outside reference to the container; this one keeps d alive until
    // the fetch returns.
    const std::shared_ptr<VQX3Container> keepAlive = shared_from_this();
    d->load(*this);
    VQX3Resolution resolution = newResolution();
    return d->resolveType(type, resolution);
}

std::shared_ptr<void> VQX3Container::componentForKey(const QString& key, std::type_index type) {
    const std::shared_ptr<VQX3Container> keepAlive = shared_from_this();
    d->load(*this);
    VQX3Resolution resolution = newResolution();
    return d->resolveKey(key, type, resolution);
}

void VQX3Container::Private::load(VQX3Container& container) {
    if (loaded) {
        return;
    }
    // Set first: the singletons' own fetches must not start the loading again.
    loaded = true;
    for (size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].definition.scope() == VQX3Scope::Singleton) {
            // A new resolution for each singleton: an object-graph component that two of them use
            // is made once for each. A singleton already made by an earlier one's fetch is simply
            // found again, and one whose maker gave nullptr is tried again at its next fetch.
            VQX3Resolution resolution = container.newResolution();
            resolve(index, resolution);
        }
    }
}

// Looks for the class a definition was declared with; neither base classes nor the object's
// dynamic type count.
std::shared_ptr<void> VQX3Container::Private::resolveType(std::type_index type, VQX3Resolution& resolution) {
    const auto found = byType.find(type);
    if (found == byType.end() || found->second.empty()) {
        VQX3Log::error("[%@] No definition gives a component of class %@", ClassName, className(type));
        return nullptr;
    }
    if (found->second.size() > 1) {
        VQX3Log::error("[%@] %lu definitions give a component of class %@; fetch it through one of them", ClassName,
                       static_cast<qulonglong>(found->second.size()), className(type));
        return nullptr;
    }
    return resolve(found->second.front(), resolution);
}

std::shared_ptr<void> VQX3Container::Private::resolveKey(const QString& key, std::type_index type,
                                                         VQX3Resolution& resolution) {
    const auto found = byKey.constFind(key);
    if (found == byKey.constEnd()) {
        VQX3Log::error("[%@] No definition named %@", ClassName, key);
        return nullptr;
    }
    const VQX3Definition& definition = entries[*found].definition;
    // The callers cast the void pointer back to T unchecked, so a wrong class must be stopped
    // here.
    if (definition.type() != type) {
        VQX3Log::error("[%@] Definition %@ gives class %@, not %@", ClassName, key, className(definition.type()),
                       className(type));
        return nullptr;
    }
    return resolve(*found, resolution);
}

// The references into entries stay valid through nested fetches because entries are added only
// while the container is being built.
std::shared_ptr<void> VQX3Container::Private::resolve(size_t index, VQX3Resolution& resolution) {
    Entry& entry = entries[index];
    const VQX3Definition& definition = entry.definition;
    switch (definition.scope()) {
    case VQX3Scope::Singleton:
    case VQX3Scope::LazySingleton:
        if (entry.instance) {
            return entry.instance;
        }
        break;
    case VQX3Scope::WeakSingleton:
        // Locked once and returned as held, so the object cannot expire between the test and the
        // return.
        if (std::shared_ptr<void> held = entry.weakInstance.lock()) {
            return held;
        }
        break;
    case VQX3Scope::ObjectGraph:
        // If a maker fetches b and c, and both of those fetch d, the second fetch of d gets the
        // first one's object here.
        if (const auto made = resolution.d->made.find(index); made != resolution.d->made.end()) {
            return made->second;
        }
        break;
    }
    // When a's maker fetches b and b's maker fetches a, b gets nullptr for a. Kept objects are
    // looked up first, so a cycle that closes in an after-build operation finds the finished
    // object instead.
    if (entry.building) {
        VQX3Log::error("[%@] Definition %@ of %@ depends on itself", ClassName, definition.key(), entry.assemblyName);
        return nullptr;
    }
    entry.building = true;
    std::shared_ptr<void> object = definition.maker()(resolution);
    entry.building = false;
    // A failure is not stored, so a later fetch runs the maker again.
    if (!object) {
        return nullptr;
    }
    // Kept before the after-build operation runs, so that what it fetches can
    // already reach this object.
    switch (definition.scope()) {
    case VQX3Scope::Singleton:
    case VQX3Scope::LazySingleton:
        entry.instance = object;
        break;
    case VQX3Scope::WeakSingleton:
        // The entry does not own the object: it ends as soon as the fetch's caller and any other
        // holders let go.
        entry.weakInstance = object;
        break;
    case VQX3Scope::ObjectGraph:
        resolution.d->made.emplace(index, object);
        break;
    }
    // Runs once per object made, since a kept object returns earlier.
    if (definition.afterBuild()) {
        definition.afterBuild()(object);
    }
    return object;
}
