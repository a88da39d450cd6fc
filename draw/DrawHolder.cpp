/*
 * Gives each thread its own slot for a current draw object and a plane factory. CDrawHolder owns a
 * CFastDraw and installs, for the constructing thread, a factory whose planes are built on that
 * draw object. It clears that factory when it is destroyed.
 */
#include "draw/DrawHolder.h"

#include "draw/FastDraw.h"
#include "draw/FastPlane.h"

CThreadLocal<CFastDraw*>& CurrentDrawHolder() {
    // This is a function-local static, built on first use, so it exists before any holder needs
    // it.
    static CThreadLocal<CFastDraw*> holder;
    return holder;
}

CThreadLocal<COwningPtr<CPlaneFactory>>& PlaneFactoryHolder() {
    static CThreadLocal<COwningPtr<CPlaneFactory>> holder;
    return holder;
}

COwningPtr<CFastPlane> CPlaneFactory::CreatePlane() {
    // Every call makes a new plane tied to the factory's draw object.
    return COwningPtr<CFastPlane>(new CFastPlane(m_draw));
}

CDrawHolder::CDrawHolder() : m_draw(new CFastDraw) {
    PlaneFactoryHolder().Set(COwningPtr<CPlaneFactory>(new CPlaneFactory(m_draw.Get())));
}

CDrawHolder::~CDrawHolder() {
    // The factory makes planes of this display: it goes first.
    PlaneFactoryHolder().ClearCurrentThread();
}

CFastDraw* CDrawHolder::Get() {
    return m_draw.GetRaw();
}
