/*
 * Learns a sound file's rate and channel count from mpg123, through a handle that lives only for
 * the call.
 */
#include "music/sound_format.h"

#include <mpg123.h>

bool readSoundFormat(const char* path, SoundFormat& format, std::string& error) {
    mpg123_init();
    int status = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &status);
    if (!handle) {
        error = std::string(path) + ": " + mpg123_plain_strerror(status);
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    bool ok = mpg123_open(handle, path) == MPG123_OK &&
              mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK;
    if (!ok) {
        // The message belongs to the handle, so it is copied out before mpg123_delete.
        error = std::string(path) + ": " + mpg123_strerror(handle);
    } else {
        // Written only on success: after a failure the caller's format is unchanged.
        format.rate = static_cast<int>(rate);
        format.channels = channels == MPG123_MONO ? 1 : 2;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return ok;
}
