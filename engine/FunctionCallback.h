#pragma once

#include "engine/OwningPtr.h"

// A bound callback, held through a COwningPtr.
class function_callback {
public:
    virtual void Invoke() = 0;
    virtual ~function_callback() = default;
    // Replaces the bound object; a callback without an object throws CRuntimeException.
    virtual void Bind(void* object);
};

// Calls a plain function without arguments.
class function_callback_plain : public function_callback {
public:
    using Function = void (*)();
    explicit function_callback_plain(Function function) : m_function(function) {}
    void Invoke() override { m_function(); }

private:
    Function m_function;
};

// Calls a member function on a bound object; its result is ignored.
template <class T, class R = void>
class function_callback_member : public function_callback {
public:
    using Member = R (T::*)();
    function_callback_member(T* object, Member member) : m_object(object), m_member(member) {}
    void Invoke() override { (m_object->*m_member)(); }
    void Bind(void* object) override { m_object = static_cast<T*>(object); }

private:
    T* m_object;
    Member m_member;
};

// Calls a member function on a bound object with one stored argument; its result is ignored.
template <class T, class A, class R = void>
class function_callback_member_arg : public function_callback {
public:
    using Member = R (T::*)(A);
    function_callback_member_arg(T* object, Member member, A argument)
        : m_object(object), m_member(member), m_argument(argument) {}
    void Invoke() override { (m_object->*m_member)(m_argument); }
    void Bind(void* object) override { m_object = static_cast<T*>(object); }

private:
    T* m_object;
    Member m_member;
    A m_argument;
};

// A new plain-function callback; null when memory runs out.
function_callback* NewFunctionCallback(void (*function)());

// A control block that destroys its pointee and then runs a callback (a release action, e.g.
// taking the object off a list; the callback may still carry the former address as a key).
template <class T>
class COwningPtrCallbackControl : public COwningPtrControl {
public:
    COwningPtrCallbackControl(T* pointee, const COwningPtr<function_callback>& callback)
        : m_pointee(pointee), m_callback(callback) {}
    void DestroyPointee() override {
        delete m_pointee;
        if (!m_callback.IsNull()) {
            m_callback->Invoke();
        }
    }

private:
    T* m_pointee;
    COwningPtr<function_callback> m_callback;
};
