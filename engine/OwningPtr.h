#pragma once

#include <atomic>

#include "engine/Exception.h"
#include "engine/thread/Lock.h"

// The block shared by every copy of one owning pointer. The reference count is atomic: copies
// of one pointer live on different threads (the entry thread and the application thread).
class COwningPtrControl {
public:
    virtual void DestroyPointee() = 0;
    virtual ~COwningPtrControl() = default;

    std::atomic<int> m_refCount{0};
    bool m_owns = false;
    int m_elementCount = 0;
};

template <class T>
class COwningPtrSingleControl : public COwningPtrControl {
public:
    explicit COwningPtrSingleControl(T* pointee) : m_pointee(pointee) {}
    void DestroyPointee() override { delete m_pointee; }

private:
    T* m_pointee;
};

template <class T>
class COwningPtrArrayControl : public COwningPtrControl {
public:
    explicit COwningPtrArrayControl(T* pointee) : m_pointee(pointee) {}
    void DestroyPointee() override { delete[] m_pointee; }

private:
    T* m_pointee;
};

namespace owning_ptr_detail {

inline void AddReference(COwningPtrControl* control) {
    if (control) {
        control->m_refCount.fetch_add(1, std::memory_order_relaxed);
    }
}

inline void DropReference(COwningPtrControl* control) {
    if (control && control->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (control->m_owns) {
            control->DestroyPointee();
        }
        delete control;
    }
}

// Element access with the null and bounds tests; the index counts from the designated element.
template <class T>
T* CheckedElement(T* pointer, const COwningPtrControl* control, int index) {
    if (!pointer) {
        throw CNullPointerException();
    }
    int count = control ? control->m_elementCount : 0;
    if (index < 0 || index >= count) {
        throw CIndexOutOfBoundsException();
    }
    return pointer + index;
}

}  // namespace owning_ptr_detail

template <class T>
class CLockedOwningPtr;

// Reference-counted owning pointer. Copies share one control block; the last copy destroys the
// pointee when the pointer owns it. One pointer object is used by one thread at a time.
template <class T>
class COwningPtr {
public:
    COwningPtr() = default;
    explicit COwningPtr(T* pointee, bool owns = true) { Reset(pointee, owns); }
    COwningPtr(const COwningPtr& other) : m_pointer(other.m_pointer), m_control(other.m_control) {
        owning_ptr_detail::AddReference(m_control);
    }
    template <class U>
    COwningPtr(const COwningPtr<U>& other)  // NOLINT: converts like a plain pointer
        : m_pointer(other.m_pointer), m_control(other.m_control) {
        owning_ptr_detail::AddReference(m_control);
    }
    ~COwningPtr() { Release(); }

    COwningPtr& operator=(const COwningPtr& other) {
        if (this != &other) {
            Assign(other.m_pointer, other.m_control);
        }
        return *this;
    }
    template <class U>
    COwningPtr& operator=(const COwningPtr<U>& other) {
        Assign(other.m_pointer, other.m_control);
        return *this;
    }

    // Drops this reference (destroying the pointee and the block with the last owning one);
    // the pointer is empty afterwards in any case.
    void Release() {
        COwningPtrControl* control = m_control;
        m_pointer = nullptr;
        m_control = nullptr;
        owning_ptr_detail::DropReference(control);
    }

    // Adopts a new pointee. count 0 keeps the pointee without a control block; a control block
    // may be given only with ownership (CSyntaxException otherwise, after the pointee is taken).
    void Reset(T* pointee, bool owns = true, int count = 1, bool isArray = false,
               COwningPtrControl* control = nullptr) {
        Release();
        m_pointer = pointee;
        if (count <= 0 || !pointee) {
            delete control;
            return;
        }
        if (!owns && control) {
            throw CSyntaxException("所有権が無いのに解体オブジェクトが指定されている");
        }
        if (!control) {
            if (isArray) {
                control = new COwningPtrArrayControl<T>(pointee);
            } else {
                control = new COwningPtrSingleControl<T>(pointee);
            }
        }
        control->m_refCount.store(1, std::memory_order_relaxed);
        control->m_owns = owns;
        control->m_elementCount = count;
        m_control = control;
    }

    // Element access: CNullPointerException when empty, CIndexOutOfBoundsException when the
    // index is not inside the pointee's elements.
    T* Get(int index = 0) const {
        return owning_ptr_detail::CheckedElement(m_pointer, m_control, index);
    }
    // No tests: null when empty, the pointee itself when it has no control block.
    T* GetRaw(int index = 0) const { return m_pointer ? m_pointer + index : nullptr; }

    T* operator->() const { return Get(0); }
    T& operator*() const { return *Get(0); }

    bool IsNull() const { return m_pointer == nullptr; }
    int GetCount() const { return m_control ? m_control->m_elementCount : 0; }
    bool IsOwner() const { return m_control && m_control->m_owns; }
    int GetReferenceCount() const {
        return m_control ? m_control->m_refCount.load(std::memory_order_acquire) : 0;
    }

private:
    template <class U>
    friend class COwningPtr;
    template <class U>
    friend class CLockedOwningPtr;

    void Assign(T* pointer, COwningPtrControl* control) {
        owning_ptr_detail::AddReference(control);
        Release();
        m_pointer = pointer;
        m_control = control;
    }

    T* m_pointer = nullptr;
    COwningPtrControl* m_control = nullptr;
};

// An owning pointer with a lock of its own; every operation takes it. Two handles sharing one
// pointee are separate objects: each guards only its own fields.
template <class T>
class CLockedOwningPtr {
public:
    CLockedOwningPtr() = default;
    explicit CLockedOwningPtr(T* pointee, bool owns = true) {
        if (pointee) {
            m_pointer = pointee;
            m_control = new COwningPtrSingleControl<T>(pointee);
            m_control->m_refCount.store(1, std::memory_order_relaxed);
            m_control->m_owns = owns;
            m_control->m_elementCount = 1;
        }
    }
    // Takes only the new handle's lock, as a copy of a handle that one thread uses.
    CLockedOwningPtr(const CLockedOwningPtr& other) {
        CCriticalLock lock(m_lock);
        m_pointer = other.m_pointer;
        m_control = other.m_control;
        owning_ptr_detail::AddReference(m_control);
    }
    explicit CLockedOwningPtr(const COwningPtr<T>& other) {
        CCriticalLock lock(m_lock);
        m_pointer = other.m_pointer;
        m_control = other.m_control;
        owning_ptr_detail::AddReference(m_control);
    }
    ~CLockedOwningPtr() { Reset(); }

    CLockedOwningPtr& operator=(const CLockedOwningPtr& other) {
        if (this != &other) {
            T* pointer;
            COwningPtrControl* control;
            {
                CCriticalLock source(other.m_lock);
                pointer = other.m_pointer;
                control = other.m_control;
                owning_ptr_detail::AddReference(control);
            }
            Adopt(pointer, control);
        }
        return *this;
    }
    CLockedOwningPtr& operator=(const COwningPtr<T>& other) {
        owning_ptr_detail::AddReference(other.m_control);
        Adopt(other.m_pointer, other.m_control);
        return *this;
    }

    // Drops this handle's reference; the handle is empty afterwards.
    void Reset() { Adopt(nullptr, nullptr); }

    T* Get(int index = 0) {
        CCriticalLock lock(m_lock);
        return owning_ptr_detail::CheckedElement(m_pointer, m_control, index);
    }
    T* GetRaw(int index = 0) {
        CCriticalLock lock(m_lock);
        return m_pointer ? m_pointer + index : nullptr;
    }
    T* operator->() { return Get(0); }

    bool IsNull() {
        CCriticalLock lock(m_lock);
        return m_pointer == nullptr;
    }
    int GetReferenceCount() {
        CCriticalLock lock(m_lock);
        return m_control ? m_control->m_refCount.load(std::memory_order_acquire) : 0;
    }
    // A plain owning pointer sharing this handle's pointee.
    COwningPtr<T> ToOwningPtr() {
        CCriticalLock lock(m_lock);
        COwningPtr<T> result;
        owning_ptr_detail::AddReference(m_control);
        result.m_pointer = m_pointer;
        result.m_control = m_control;
        return result;
    }

    CCriticalSection& GetLock() { return m_lock; }

private:
    // Takes over a reference the caller has already added.
    void Adopt(T* pointer, COwningPtrControl* control) {
        COwningPtrControl* old;
        {
            CCriticalLock lock(m_lock);
            old = m_control;
            m_pointer = pointer;
            m_control = control;
        }
        // Outside the lock: destroying the pointee may run arbitrary code.
        owning_ptr_detail::DropReference(old);
    }

    mutable CCriticalSection m_lock;
    T* m_pointer = nullptr;
    COwningPtrControl* m_control = nullptr;
};
