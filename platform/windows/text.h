// platform/windows/text.h: the Windows files' own helpers between our UTF-8 strings and the
// system's UTF-16, and the system's words for an error code. Any thread.
#pragma once

#include <string>

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);
std::string systemErrorText(unsigned long code);  // FormatMessage's words, no trailing newline
