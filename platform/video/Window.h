#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/video/WindowMessage.h"

namespace platform {

// The visible part of a window; the system cannot shape every window, so whatever presents
// pixels draws outside it as black.
struct WindowRegion {
  enum Kind { WHOLE, RECTANGLE, ROUNDED };
  Kind kind = WHOLE;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int ellipseWidth = 0;   // ROUNDED: the size of the ellipse that rounds each corner
  int ellipseHeight = 0;

  // True when client pixel (x, y) shows. An empty rectangle shows nothing.
  bool Contains(int x, int y) const;
};

// The program's window with its message queue. Everything but Post runs on the thread that
// called Create (the system's windowing library wants all its calls on one thread).
class Window {
 public:
  enum StyleFlag : uint32_t {
    STYLE_CAPTION = 1,       // title bar and frame
    STYLE_POPUP = 2,         // no frame at all
    STYLE_MINIMIZE_BOX = 4,
    STYLE_VISIBLE = 8,       // shown at once
  };
  struct CreateParams {
    std::string title;  // UTF-8
    int width = 640;    // client size
    int height = 480;
    uint32_t style = STYLE_CAPTION | STYLE_MINIMIZE_BOX | STYLE_VISIBLE;
    bool centre = true;
  };
  enum Cursor { CURSOR_ARROW, CURSOR_HAND };

  // Receives every message the window dispatches; its result is the message's result.
  class Procedure {
   public:
    virtual ~Procedure() = default;
    virtual intptr_t OnWindowMessage(Window& window, const WindowMessage& message) = 0;
  };

  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // 0 created; 1 the video system could not start; 2 the window could not be made.
  int Create(const CreateParams& params);
  bool IsCreated() const;
  const std::string& LastError() const { return error_; }

  void SetProcedure(Procedure* procedure) { procedure_ = procedure; }
  // The built-in behaviour for a message no procedure handled: a close destroys the window,
  // SC_MINIMIZE minimises, a caption press starts a drag, a set-cursor shows the arrow.
  intptr_t DefaultProcedure(const WindowMessage& message);

  // Queue. Post may be called from any thread and wakes a blocked GetMessage.
  void Post(unsigned id, uintptr_t wparam = 0, intptr_t lparam = 0);
  // Runs the procedure at once (owning thread).
  intptr_t Send(unsigned id, uintptr_t wparam = 0, intptr_t lparam = 0);
  // Next message without waiting; false when none.
  bool PeekMessage(WindowMessage& message);
  // Waits for a message: 1, or 0 when it is WM_QUIT.
  int GetMessage(WindowMessage& message);
  intptr_t DispatchMessage(const WindowMessage& message);
  // WM_QUIT is delivered once the queue holds nothing else.
  void PostQuit(int exitCode);
  // Sends WM_DESTROY and WM_NCDESTROY, then removes the system window.
  void Destroy();

  // Placement and look.
  void Show();
  void Hide();
  void Minimize();
  void Restore();
  void BringToFront();
  bool IsVisible() const;
  bool IsMinimized() const;
  void SetPosition(int x, int y);
  void GetPosition(int& x, int& y) const;
  void SetClientSize(int width, int height);
  void GetClientSize(int& width, int& height) const;
  void SetTitle(const std::string& title);
  void SetFullScreen(bool fullScreen);
  void SetRegion(const WindowRegion& region) { region_ = region; }
  const WindowRegion& GetRegion() const { return region_; }
  void SetCursor(Cursor cursor);
  void ShowCursor(bool show);
  // Text input (the input method) on or off.
  void EnableTextInput(bool enable);
  static void GetScreenSize(int& width, int& height);

  // Input as seen through the messages dispatched so far.
  bool HasFocus() const { return focused_; }
  // Rises at every loss of the input focus.
  uint32_t FocusLossCount() const { return focusLosses_; }
  // 256 entries indexed by DIK code, 0x80 while the key is down.
  const uint8_t* KeyTable() const { return keys_; }
  void GetMousePosition(int& x, int& y) const;
  bool IsMouseInside() const;
  bool IsLeftButtonDown() const { return leftDown_; }
  bool IsRightButtonDown() const { return rightDown_; }
  void WarpMouse(int x, int y);

  // Headless input: feeds the same system events a real keyboard, mouse or window manager
  // would, so they travel the whole translation path. Any thread.
  void SimulateKey(unsigned dik, bool down);
  void SimulateMouseMove(int x, int y);
  void SimulateMouseButton(bool left, bool down, int x, int y);
  void SimulateFocus(bool gained);
  void SimulateCloseButton();
  void SimulateMinimize(bool minimized);
  void SimulateSessionEnd();

 private:
  void TranslatePending();
  void Translate(const void* event);
  void Queue(unsigned id, uintptr_t wparam = 0, intptr_t lparam = 0);
  void ClearInput();
  void Wake();
  void PushWindowEvent(int kind);
  uintptr_t MouseFlags() const;

  struct NativeWindow;
  NativeWindow* native_ = nullptr;
  // Read by Post and the simulation calls, which any thread may make.
  std::atomic<uint32_t> windowId_{0};
  std::atomic<bool> videoStarted_{false};
  std::thread::id owner_;
  Procedure* procedure_ = nullptr;
  std::string error_;

  std::deque<WindowMessage> pending_;
  std::mutex postedLock_;
  std::deque<WindowMessage> posted_;
  bool quitPosted_ = false;
  int quitCode_ = 0;

  WindowRegion region_;
  Cursor cursor_ = CURSOR_ARROW;
  bool minimized_ = false;
  bool focused_ = false;
  uint32_t focusLosses_ = 0;
  uint8_t keys_[256] = {};
  int mouseX_ = 0;
  int mouseY_ = 0;
  bool mouseInside_ = false;
  bool leftDown_ = false;
  bool rightDown_ = false;
  bool dragging_ = false;
  int dragStartX_ = 0;
  int dragStartY_ = 0;
  int dragWindowX_ = 0;
  int dragWindowY_ = 0;
};

// The engine's key code for a system scan code (SDL numbering), 0 for keys it does not name.
unsigned KeyCodeFromScancode(int scancode);

}  // namespace platform
