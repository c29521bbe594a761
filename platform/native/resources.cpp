// Windows' resource functions over the resources embedded in each module
// library, found by the module handle the host registered.
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/resource_blob.h"
#include "platform/winapi.h"

namespace {

struct FoundResource {
    platform::ResourceBytes bytes;
};

// `found` is keyed by module handle, type and id. A std::map leaves its elements in place as it
// grows, which lets the address of a FoundResource serve as the HRSRC.
struct Registry {
    std::map<std::uint32_t, const void*> blobs;
    std::map<std::tuple<std::uint32_t, std::string, std::uint32_t>, FoundResource> found;
    // Handles go up in steps of 0x10000, so the first two are 0x10000 and 0x20000, and a null
    // module matches no blob.
    std::uint32_t next_handle = 0x10000;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::uint32_t handle_of(HMODULE module) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(module));
}

}  // namespace

namespace platform {

std::uint32_t register_module(const void* resource_blob) {
    Registry& r = registry();
    const std::uint32_t handle = r.next_handle;
    r.next_handle += 0x10000;
    r.blobs[handle] = resource_blob;
    return handle;
}

void unregister_module(std::uint32_t handle) {
    Registry& r = registry();
    r.blobs.erase(handle);
    // The module's found entries go with it, which ends every HRSRC obtained through this handle.
    for (auto it = r.found.begin(); it != r.found.end();) {
        it = std::get<0>(it->first) == handle ? r.found.erase(it) : std::next(it);
    }
}

}  // namespace platform

extern "C" {

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    // Names must be integer ids, while types must be strings: an integer type becomes an empty
    // name below and is refused.
    if (!IS_INTRESOURCE(name) || type == nullptr) return nullptr;
    Registry& r = registry();
    const std::uint32_t handle = handle_of(module);
    auto blob = r.blobs.find(handle);
    if (blob == r.blobs.end()) return nullptr;
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name));
    const std::string type_name = IS_INTRESOURCE(type) ? std::string() : std::string(type);
    if (type_name.empty()) return nullptr;
    platform::ResourceBytes bytes = platform::find_in_blob(blob->second, type_name, id);
    if (!bytes) return nullptr;
    // Looking up the same resource again reuses its entry, so the caller gets the same HRSRC back.
    FoundResource& f = r.found[{handle, type_name, id}];
    f.bytes = bytes;
    return reinterpret_cast<HRSRC>(&f);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return nullptr;
    // The HGLOBAL is the address of the embedded bytes themselves, so nothing is copied and
    // LockResource can return it unchanged. The const is cast away for the Windows signature;
    // callers must treat the data as read-only.
    return const_cast<unsigned char*>(reinterpret_cast<FoundResource*>(resource)->bytes.data);
}

LPVOID LockResource(HGLOBAL resource) { return resource; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource == nullptr ? 0 : reinterpret_cast<FoundResource*>(resource)->bytes.size;
}

// LoadResource allocated nothing, so there is nothing to free. FALSE is how Windows reports
// success here.
BOOL FreeResource(HGLOBAL) { return FALSE; }

}  // extern "C"
