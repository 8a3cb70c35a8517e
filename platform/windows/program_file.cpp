// platform/program_file.h on Windows: the file the process was started from, as the loader
// opened it.
#include "platform/program_file.h"

#include <windows.h>

#include <vector>

#include "platform/windows/text.h"

bool findProgramFile(std::string& path, std::string& error) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            error = "GetModuleFileNameW: " + systemErrorText(GetLastError());
            return false;
        }
        // A path that does not fit comes back cut to the buffer, without an error.
        if (length < size) {
            path = utf8FromWide(std::wstring(buffer.data(), length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}
