#pragma once

#include "engine/OwningPtr.h"
#include "engine/ThreadLocal.h"

class CFastDraw;
class CFastPlane;

// Makes planes of the thread's display.
class CPlaneFactory {
public:
    explicit CPlaneFactory(CFastDraw* draw) : m_draw(draw) {}
    virtual ~CPlaneFactory() = default;
    virtual COwningPtr<CFastPlane> CreatePlane();

private:
    CFastDraw* m_draw;
};

// The calling thread's display (set by each display's constructor, cleared by its destructor)
// and plane factory.
CThreadLocal<CFastDraw*>& CurrentDrawHolder();
CThreadLocal<COwningPtr<CPlaneFactory>>& PlaneFactoryHolder();

// The thread's display, owned by the application's main object: makes the display and
// publishes a plane factory of it for the thread.
class CDrawHolder {
public:
    CDrawHolder();
    ~CDrawHolder();
    CDrawHolder(const CDrawHolder&) = delete;
    CDrawHolder& operator=(const CDrawHolder&) = delete;

    CFastDraw* Get();

private:
    COwningPtr<CFastDraw> m_draw;
};
