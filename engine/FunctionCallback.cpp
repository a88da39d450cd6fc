/*
 * Base Bind always throws; the factory returns null, not throwing, when allocation fails.
 */
#include "engine/FunctionCallback.h"

#include <new>

void function_callback::Bind(void*) {
    throw CRuntimeException("メンバ関数へのfunction_callbackに対してbindを行なった");
}

function_callback* NewFunctionCallback(void (*function)()) {
    return new (std::nothrow) function_callback_plain(function);
}
