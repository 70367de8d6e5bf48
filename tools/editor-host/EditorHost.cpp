#include "EditorHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>

namespace editorhost {

// ---- run loop

RunLoop::~RunLoop() {
  for (const Fd& f : mFds) f.handler->release();
  for (const Timer& t : mTimers) t.handler->release();
}

tresult RunLoop::queryInterface(const TUID queriedIid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknown::iid.matches(queriedIid) || Linux::IRunLoop::iid.matches(queriedIid)) {
    *obj = static_cast<Linux::IRunLoop*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  if (!handler || fd < 0) return kInvalidArgument;
  handler->addRef();
  mFds.push_back({handler, fd});
  return kResultOk;
}

tresult RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
  const auto it = std::find_if(mFds.begin(), mFds.end(), [handler](const Fd& f) { return f.handler == handler; });
  if (it == mFds.end()) return kInvalidArgument;
  Linux::IEventHandler* h = it->handler;
  mFds.erase(it);
  h->release();
  return kResultOk;
}

tresult RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  if (!handler || milliseconds == 0) return kInvalidArgument;
  handler->addRef();
  mTimers.push_back({handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
  return kResultOk;
}

tresult RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
  const auto it =
      std::find_if(mTimers.begin(), mTimers.end(), [handler](const Timer& t) { return t.handler == handler; });
  if (it == mTimers.end()) return kInvalidArgument;
  Linux::ITimerHandler* h = it->handler;
  mTimers.erase(it);
  h->release();
  return kResultOk;
}

std::vector<Linux::TimerInterval> RunLoop::TimerIntervals() const {
  std::vector<Linux::TimerInterval> out;
  for (const Timer& t : mTimers) out.push_back(t.interval);
  return out;
}

void RunLoop::Iterate(int maxWaitMs) {
  const Clock::time_point now = Clock::now();
  int wait = maxWaitMs;
  for (const Timer& t : mTimers) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
    wait = std::min(wait, int(std::max<long long>(0, left)));
  }
  std::vector<pollfd> fds;
  for (const Fd& f : mFds) fds.push_back({f.fd, POLLIN, 0});
  ::poll(fds.data(), fds.size(), wait);

  // Handlers may unregister themselves or others: call only those still
  // registered, each holding a reference while it runs.
  for (const pollfd& p : fds) {
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const auto it = std::find_if(mFds.begin(), mFds.end(), [&p](const Fd& f) { return f.fd == p.fd; });
    if (it == mFds.end()) continue;
    Linux::IEventHandler* h = it->handler;
    h->addRef();
    h->onFDIsSet(p.fd);
    h->release();
  }
  const Clock::time_point after = Clock::now();
  std::vector<Linux::ITimerHandler*> due;
  for (Timer& t : mTimers) {
    if (t.due > after) continue;
    due.push_back(t.handler);
    t.due = after + std::chrono::milliseconds(t.interval);
  }
  for (Linux::ITimerHandler* h : due) {
    const bool registered =
        std::any_of(mTimers.begin(), mTimers.end(), [h](const Timer& t) { return t.handler == h; });
    if (!registered) continue;
    h->addRef();
    h->onTimer();
    h->release();
  }
}

void RunLoop::RunFor(int milliseconds) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (Clock::now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    Iterate(int(std::max<long long>(1, left)));
  }
}

bool RunLoop::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    Iterate(5);
  }
  return true;
}

// ---- window

EditorWindow::EditorWindow() {
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) throw std::runtime_error("cannot open the X display");
  const int screen = DefaultScreen(mDisplay);
  mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, 100, 100, 0,
                                BlackPixel(mDisplay, screen), BlackPixel(mDisplay, screen));
  XStoreName(mDisplay, mWindow, "Corvale Reverb editor host");
  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
}

EditorWindow::~EditorWindow() {
  Close();
  XDestroyWindow(mDisplay, mWindow);
  XCloseDisplay(mDisplay);
}

tresult EditorWindow::queryInterface(const TUID queriedIid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknown::iid.matches(queriedIid) || IPlugFrame::iid.matches(queriedIid)) {
    *obj = static_cast<IPlugFrame*>(this);
    return kResultOk;
  }
  if (Linux::IRunLoop::iid.matches(queriedIid)) {
    *obj = static_cast<Linux::IRunLoop*>(&mLoop);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

tresult EditorWindow::resizeView(IPlugView* view, ViewRect* newSize) {
  if (!view || view != mView || !newSize) return kInvalidArgument;
  resizeRequests.push_back({newSize->getWidth(), newSize->getHeight()});
  if (!answerResizes) return kResultOk;
  XResizeWindow(mDisplay, mWindow, unsigned(std::max(1, newSize->getWidth())),
                unsigned(std::max(1, newSize->getHeight())));
  XSync(mDisplay, False);
  return view->onSize(newSize);
}

tresult EditorWindow::Open(IPlugView* view) {
  Close();
  if (!view) return kInvalidArgument;
  view->addRef();
  mView = view;
  view->setFrame(this);
  ViewRect size;
  if (view->getSize(&size) == kResultOk && size.getWidth() > 0 && size.getHeight() > 0)
    XResizeWindow(mDisplay, mWindow, unsigned(size.getWidth()), unsigned(size.getHeight()));
  XSync(mDisplay, False);
  return view->attached(reinterpret_cast<void*>(mWindow), kPlatformTypeX11EmbedWindowID);
}

void EditorWindow::Close() {
  if (!mView) return;
  mView->removed();
  mView->setFrame(nullptr);
  mView->release();
  mView = nullptr;
  XSync(mDisplay, False);
}

ViewRect EditorWindow::HostResize(int width, int height) {
  ViewRect rect{0, 0, width, height};
  if (!mView) return rect;
  mView->checkSizeConstraint(&rect);
  XResizeWindow(mDisplay, mWindow, unsigned(std::max(1, rect.getWidth())), unsigned(std::max(1, rect.getHeight())));
  XSync(mDisplay, False);
  mView->onSize(&rect);
  return rect;
}

void EditorWindow::Sync() const { XSync(mDisplay, False); }

unsigned long EditorWindow::ChildWindow() const {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(mDisplay, mWindow, &root, &parent, &children, &n)) return 0;
  const unsigned long child = n > 0 ? children[0] : 0;
  if (children) XFree(children);
  return child;
}

bool EditorWindow::WindowSize(unsigned long window, int& width, int& height) const {
  XWindowAttributes attributes{};
  if (!window || !XGetWindowAttributes(mDisplay, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

unsigned long EditorWindow::FocusWindow() const {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  return focus;
}

bool EditorWindow::XEmbedInfo(unsigned long window, long& version, long& flags) const {
  const Atom xembed = XInternAtom(mDisplay, "_XEMBED_INFO", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(mDisplay, window, xembed, 0, 2, False, xembed, &type, &format, &n, &after, &data) !=
          Success ||
      !data)
    return false;
  const bool ok = n == 2 && format == 32;
  if (ok) {
    version = reinterpret_cast<long*>(data)[0];
    flags = reinterpret_cast<long*>(data)[1];
  }
  XFree(data);
  return ok;
}

std::vector<std::uint32_t> EditorWindow::Capture(unsigned long window, int& width, int& height) const {
  std::vector<std::uint32_t> pixels;
  if (!WindowSize(window, width, height)) return pixels;
  XImage* image = XGetImage(mDisplay, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.resize(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixels;
}

bool EditorWindow::CapturePNG(unsigned long window, const std::string& path) const {
  int w = 0, h = 0;
  const std::vector<std::uint32_t> pixels = Capture(window, w, h);
  if (pixels.empty()) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.data() + std::size_t(y) * std::size_t(w), w,
                reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride));
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace editorhost
