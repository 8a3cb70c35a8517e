// platform/process_mark.h: a mark that names this process and no other the machine has run since
// it started (its id and start time), and whether the process a mark names still runs; for files
// a process leaves behind when it is killed. Any thread.
#pragma once

#include <string>

std::string processMark();                       // digits and dashes, "4711-123456"
bool processMarkAlive(const std::string& mark);  // also true for a mark it cannot read
