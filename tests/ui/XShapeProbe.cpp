#include "XShapeProbe.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {
Window FindXWindow(Display* display, Window parent, const std::string& title) {
  Window root, up, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found) found = FindXWindow(display, children[i], title);
  }
  if (children) XFree(children);
  return found;
}
}  // namespace

std::vector<std::array<int, 4>> ServerShapeRectangles(const std::string& title, void* toolkitDisplay) {
  std::vector<std::array<int, 4>> out;
  // The server takes the requests of its connections in no set order: the toolkit's are waited
  // for, else the outline might be read before the window has it.
  if (toolkitDisplay) XSync(static_cast<Display*>(toolkitDisplay), False);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return out;
  if (Window window = FindXWindow(display, DefaultRootWindow(display), title)) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i) out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    if (rects) XFree(rects);
  }
  XCloseDisplay(display);
  return out;
}
