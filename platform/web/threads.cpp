// The page's threads. The page runs on one thread: a build with threads would need headers that a
// static host does not send. So a thread the show starts (the mesh reader, the picture decoders)
// runs to its end inside pthread_create, and joining it has nothing left to wait for. Whatever
// waits on a thread's work finds it done, in the same order the threads would have taken it.
#include <pthread.h>

static unsigned long threadsRun;

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*),
                              void* argument) {
    // A null handle would be a thread that cannot be joined.
    *thread = reinterpret_cast<pthread_t>(++threadsRun);
    start(argument);
    return 0;
}

extern "C" int pthread_join(pthread_t, void** result) {
    if (result) *result = nullptr;
    return 0;
}

extern "C" int pthread_setname_np(pthread_t, const char*) {
    return 0;
}
