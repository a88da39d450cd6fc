#pragma once

#include "app/TaskObject.h"
#include "tests/app/AppHarness.h"

// The trainer run headless with an empty screen in place of the title: the table pieces
// under test are attached to it between frames.
class TableHarness {
public:
    TableHarness();
    ~TableHarness();

    AppHarness app;
    CTaskObject* Screen() const;
    // Attaches a piece to the screen (between frames).
    template <class T>
    T* Attach(T* task) {
        return CTaskObject::AttachTo(Screen(), task);
    }
    // Sprites of a plane queued in the last frame.
    int CountSprites(const CFastPlane* plane);
};
