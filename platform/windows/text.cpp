/*
 * Converts text by calling the system twice, once to measure and once to fill a string of exactly
 * that length; systemErrorText sends the system's UTF-16 message through the same conversion.
 */
#include "platform/windows/text.h"

#include <windows.h>

std::wstring wideFromUtf8(const std::string& text) {
    // The system call rejects a length of zero, so empty text returns here.
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    // With the size given, no terminator is counted: a two-byte é measures 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8FromWide(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string systemErrorText(unsigned long code) {
    // Stays null when no message is found; LocalFree accepts that.
    wchar_t* words = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
    std::wstring text = length ? std::wstring(words, length) : std::wstring();
    LocalFree(words);
    // "Access is denied.\r\n" becomes "Access is denied", ready to stand inside a longer line.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) return "system error " + std::to_string(code);
    return utf8FromWide(text);
}
