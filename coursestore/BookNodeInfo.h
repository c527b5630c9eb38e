#pragma once
// One Book row as the course database returns it.

#include <string>

struct BookNodeInfo {
    int Id = -1;        // -1: no such row
    std::string Title;  // deciphered for sections; the plain text of rows 1 to 3
    int Type = -1;      // NodeContentType
};
