// platform/files.h on Windows. A new file or folder there is private enough by its folder's
// inherited rights; rename() does not replace an existing file, MoveFileExW does.
#include "platform/files.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/text.h"

static std::atomic<unsigned> namesTried;

// Replaces the trailing XXXXXX with a name that no other process and no other try of this one
// takes, and asks `create` to make it until one is new.
template <typename Create>
static bool makeUnique(std::string& name, Create create, std::string& error) {
    const size_t length = name.size();
    if (length < 6 || name.compare(length - 6, 6, "XXXXXX") != 0) {
        error = "the name does not end in XXXXXX";
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag =
            GetCurrentProcessId() * 7919u + GetTickCount() + namesTried++ * 104729u;
        std::string candidate = name.substr(0, length - 6);
        for (int i = 0; i < 6; ++i)
            candidate += "abcdefghijklmnopqrstuvwxyz0123456789"[(tag >> (5 * i)) % 36];
        if (create(wideFromUtf8(candidate).c_str())) {
            name = candidate;
            return true;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) {
            error = systemErrorText(code);
            return false;
        }
    }
    error = "no free name after 100 tries";
    return false;
}

bool createUniqueFile(std::string& name, std::string& error) {
    return makeUnique(
        name,
        [](const wchar_t* path) {
            const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) return false;
            CloseHandle(file);
            return true;
        },
        error);
}

bool createUniqueFolder(std::string& name, std::string& error) {
    return makeUnique(
        name, [](const wchar_t* path) { return CreateDirectoryW(path, nullptr) != 0; }, error);
}

void givePermissions(const std::string&, bool, int) {}

bool moveIntoPlace(const std::string& from, const std::string& to, std::string& error) {
    if (MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return true;
    error = systemErrorText(GetLastError());
    return false;
}
