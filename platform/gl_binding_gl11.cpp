// The default build: render/ calls the system's GL 1.1 itself; nothing to bind.
#include "platform/gl_binding.h"

void requestGlBinding() {}
void requestSystemGl() {}
bool startGlBinding(std::string&) {
    return true;
}
void stopGlBinding() {}
