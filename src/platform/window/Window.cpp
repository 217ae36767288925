/*
 * Opens the one SDL window with its OpenGL context, and translates SDL's events into WindowEvents.
 * Open builds the window in stages and the destructor undoes whichever stages were reached, so a
 * failed Open leaves nothing running. PollEvents merges the left mouse button and the first finger
 * into a single pointer, in drawable pixels with the origin at the bottom left. Headless runs take
 * the same path with the offscreen driver and a small hidden window.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <cstring>

#include "platform/log/Log.h"

namespace kp {

// Holds the SDL state in the source file, so the SDL types stay out of the class's public face.
// The null and false defaults let the destructor tell how far Open got.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  // Meaningful only while fingerDown is true.
  SDL_FingerID finger = 0;
  bool fingerDown = false;
  bool mouseDown = false;
};

namespace {
// SDL drives one video subsystem: a second window would restart it under the first.
bool gWindowOpen = false;
}  // namespace

// Returns null with `error` filled in on failure. The partly built window is then destroyed by its
// unique_ptr, which releases what was already created.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  if (gWindowOpen) {
    error = "a window is already open (one at a time)";
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::make_unique<Impl>();
  w->headless_ = options.headless;
  Impl& impl = *w->impl_;

  // The application decides what its signals do.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Events are started on their own because SDL_VideoInit is called directly below, to name the
  // driver, instead of through SDL_InitSubSystem.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL could not start: ") + SDL_GetError();
    return nullptr;
  }
  // Chosen explicitly: SDL would fall back to the offscreen driver on its own
  // when there is no display, which must be an error for a windowed run.
  if (SDL_VideoInit(options.headless ? "offscreen" : nullptr) != 0) {
    error = options.headless ? std::string("the offscreen video driver did not start: ") + SDL_GetError()
                             : std::string("no display to open a window on: ") + SDL_GetError();
    // videoStarted is still false here, so the destructor will skip the shutdown and the event
    // subsystem has to be closed by hand.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    return nullptr;
  }
  // From here on the destructor closes video and events and clears gWindowOpen, so the later
  // failures just return.
  impl.videoStarted = true;
  gWindowOpen = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  w->driver_ = driver ? driver : "";
  // SDL may still have settled on a driver that shows nothing, for instance when its environment
  // variable names one. A windowed run refuses that.
  if (!options.headless && (w->driver_ == "offscreen" || w->driver_ == "dummy")) {
    error = "no display to open a window on (DISPLAY or WAYLAND_DISPLAY is not set); use --headless";
    return nullptr;
  }

  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Frames are drawn into the renderer's own image: the window needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  // A headless window is hidden and ignores `resizable`.
  if (options.headless) flags |= SDL_WINDOW_HIDDEN;
  else if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // The requested size is ignored when headless: 16 by 16 is enough, since frames are drawn into
  // the renderer's own image.
  impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.headless ? 16 : options.width, options.headless ? 16 : options.height, flags);
  if (!impl.window) {
    error = std::string("the window could not be created: ") + SDL_GetError();
    return nullptr;
  }
  impl.context = SDL_GL_CreateContext(impl.window);
  if (!impl.context) {
    error = std::string("no OpenGL 3.3 core context") + (options.headless ? " through EGL" : "") + ": " +
            SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl.window, impl.context);
  if (!options.headless) {
    // SDL_GL_SetSwapInterval returns 0 on success, so vsync_ records what the driver granted, not
    // just what was asked.
    w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  // Text input starts off; a focused field turns it on.
  SDL_StopTextInput();
  LogInfo("Window: {} driver, {}x{} drawable{}", w->driver_, w->drawableWidth(), w->drawableHeight(),
          w->vsync_ ? ", vsync" : "");
  return w;
}

// Undoes Open in reverse: the context goes before its window, and both before the video subsystem
// they depend on.
Window::~Window() {
  if (!impl_) return;
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->videoStarted) {
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // Only a window that started video clears the flag, so an Open refused because another window
    // exists cannot release that window's claim.
    gWindowOpen = false;
  }
}

// Pixels, not window units: on a high-density display this can be larger than the size the window
// was opened with.
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void* Window::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

void Window::SetTextInput(bool active) {
  // textInput_ mirrors the last state requested, so repeated calls with the same value do not
  // reach SDL.
  if (active == textInput_) return;
  textInput_ = active;
  if (active) SDL_StartTextInput();
  else SDL_StopTextInput();
}

namespace {

// Maps the editing keys a text field handles. Other keys return false and leave `key` untouched;
// typed characters arrive through SDL_TEXTINPUT instead.
bool ToTextKey(SDL_Keycode code, TextKey& key) {
  switch (code) {
    case SDLK_BACKSPACE: key = TextKey::Backspace; return true;
    case SDLK_DELETE: key = TextKey::Delete; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = TextKey::Return; return true;
    case SDLK_ESCAPE: key = TextKey::Escape; return true;
    case SDLK_LEFT: key = TextKey::Left; return true;
    case SDLK_RIGHT: key = TextKey::Right; return true;
    case SDLK_HOME: key = TextKey::Home; return true;
    case SDLK_END: key = TextKey::End; return true;
    default: return false;
  }
}

WindowEvent Simple(WindowEvent::Type type) {
  WindowEvent e;
  e.type = type;
  return e;
}

}  // namespace

// Appends to `out` without clearing it, and runs until SDL's queue is empty. The sizes used for
// scaling are read once per call, before the first event.
void Window::PollEvents(std::vector<WindowEvent>& out) {
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
  // A 400x300 window with an 800x600 drawable gives a scale of 2, so the mouse at (100, 50)
  // becomes (200, 600 - 100) = (200, 500). A zero window size falls back to 1 to avoid dividing by
  // zero.
  const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
  // Window coordinates (top-left origin, points) to drawable pixels, bottom-left origin.
  auto toPixels = [&](float x, float y) { return Vec2{x * sx, static_cast<float>(dh) - y * sy}; };
  auto pointer = [&](WindowEvent::Type type, Vec2 p) {
    WindowEvent e;
    e.type = type;
    e.position = p;
    out.push_back(std::move(e));
  };

  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: out.push_back(Simple(WindowEvent::Type::Quit)); break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(Simple(WindowEvent::Type::FocusLost)); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(Simple(WindowEvent::Type::FocusGained)); break;
          case SDL_WINDOWEVENT_MINIMIZED: out.push_back(Simple(WindowEvent::Type::Minimized)); break;
          case SDL_WINDOWEVENT_RESTORED: out.push_back(Simple(WindowEvent::Type::Restored)); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            WindowEvent e;
            e.type = WindowEvent::Type::Resized;
            // Asks for the drawable size because the size carried by SDL's event is in window
            // units.
            SDL_GL_GetDrawableSize(impl_->window, &e.width, &e.height);
            out.push_back(std::move(e));
            break;
          }
          // SDL may also send SDL_QUIT when its last window closes, so one close can produce two
          // Quit events.
          case SDL_WINDOWEVENT_CLOSE: out.push_back(Simple(WindowEvent::Type::Quit)); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches also arrive as mouse events; they are taken from the finger events.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        impl_->mouseDown = ev.type == SDL_MOUSEBUTTONDOWN;
        pointer(impl_->mouseDown ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp,
                toPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        break;
      case SDL_MOUSEMOTION:
        // Without this check a touch would move the pointer twice, once as a mouse and once as a
        // finger.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        pointer(WindowEvent::Type::PointerMove, toPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      // Finger positions are fractions of the window, so they scale by the drawable size directly:
      // (0.5, 0.25) on 800x600 is (400, 450).
      case SDL_FINGERMOTION: {
        // The first finger down is the pointer until it lifts; others are ignored.
        const Vec2 p{ev.tfinger.x * dw, static_cast<float>(dh) - ev.tfinger.y * dh};
        if (ev.type == SDL_FINGERDOWN) {
          // A second finger neither moves nor replaces the pointer. After the first lifts, a new
          // touch is needed to take over.
          if (impl_->fingerDown) break;
          impl_->fingerDown = true;
          impl_->finger = ev.tfinger.fingerId;
          pointer(WindowEvent::Type::PointerDown, p);
        } else if (impl_->fingerDown && ev.tfinger.fingerId == impl_->finger) {
          if (ev.type == SDL_FINGERUP) {
            impl_->fingerDown = false;
            pointer(WindowEvent::Type::PointerUp, p);
          } else {
            pointer(WindowEvent::Type::PointerMove, p);
          }
        }
        break;
      }
      // The text is UTF-8 and one event may hold several bytes or characters, so it is passed on
      // as a string.
      case SDL_TEXTINPUT: {
        WindowEvent e;
        e.type = WindowEvent::Type::Text;
        e.text = ev.text.text;
        out.push_back(std::move(e));
        break;
      }
      case SDL_KEYDOWN: {
        WindowEvent e;
        e.type = WindowEvent::Type::Key;
        // Repeats are not filtered out: SDL sends further key-down events while a key is held, so
        // holding Backspace yields a series of events.
        if (ToTextKey(ev.key.keysym.sym, e.key)) out.push_back(std::move(e));
        break;
      }
      default: break;
    }
  }
}

}  // namespace kp
