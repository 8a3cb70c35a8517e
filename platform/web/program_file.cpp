// platform/program_file.h on the page: a page is no file of its own, and its kit is always the
// data/ folder the page's script fills from the host.
#include "platform/program_file.h"

bool findProgramFile(std::string&, std::string& error) {
    error = "a web page has no program file";
    return false;
}
