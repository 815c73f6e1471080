// One table of handles for everything the kit loads. A handle is positive;
// -1 is never given out.
#ifndef VELMORA_KIT_HANDLES_H
#define VELMORA_KIT_HANDLES_H

#include <memory>

enum class HandleKind { Picture, Sound };

struct HandleObject {
    virtual ~HandleObject() = default;
};

int HandleAdd(HandleKind kind, std::unique_ptr<HandleObject> object);
// nullptr for a handle that is unknown, released or of another kind.
HandleObject* HandleFind(int handle, HandleKind kind);
void HandleRelease(int handle);
void HandleReleaseAll();

template <typename T>
T* HandleGet(int handle) {
    return static_cast<T*>(HandleFind(handle, T::kKind));
}

#endif
