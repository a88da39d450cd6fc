#pragma once

// The display of an application thread as the engine keeps it. The drawing layer derives its
// display from this and registers it with CAppManager (Add, RemoveDraw); the engine only holds
// it for the thread and hands it back (GetMyDraw), and never draws through it.
class CAppDisplay {
protected:
    CAppDisplay() = default;
    ~CAppDisplay() = default;
};
